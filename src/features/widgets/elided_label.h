#pragma once

#include <QLabel>

// A label that never grows wider than the room it is given: its text wraps
// onto at most `maxLines` lines and the last one is cut with an ellipsis.
// `text()` stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), int maxLines = 1, QWidget* parent = nullptr);

    int maxLines() const { return _maxLines; }
    // Sets the text (and the accessible name with it) only when it differs,
    // so a label fed every second does no work for an unchanged value.
    void showText(const QString& text);
    // The lines as painted at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList _linesFor(int width) const;

    int _maxLines;
};
