#pragma once

#include <QLabel>
#include <QTimer>

// A short message along the bottom of a screen, over its content, that goes
// away by itself. A new message replaces the one showing.
class ShortNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int defaultShowMs = 4000;

    // Lies over the bottom of `host` and follows its size.
    explicit ShortNotice(QWidget* host, int showMs = defaultShowMs);

    void showMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    QTimer _hide;
};
