#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

// A short message over a screen's content that goes away by itself, where
// the user is looking: along the bottom of the visible part of `host`, or
// beside the control that caused it. A new message replaces the one showing.
class ShortNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int defaultShowMs = 4000;

    // Lies over `host`; with `showMs` of 0 it stays until hidden.
    explicit ShortNotice(QWidget* host, int showMs = defaultShowMs);

    void showMessage(const QString& text);
    // Just under `control` (over it when there is no room below), inside
    // the part of its window the user sees: a control deep in a scrolled
    // page would otherwise have its notice below the fold.
    void showNear(const QString& text, QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show(const QString& text);
    void _place();
    void _placeNear(const QWidget* control);
    int _oneLineWidth();

    QWidget* _host;
    QPointer<QWidget> _near;
    QTimer _hide;
};
