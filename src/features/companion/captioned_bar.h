#pragma once

#include <QColor>
#include <QWidget>

class ElidedLabel;
class ThinBar;

// A thin bar on a faint white track with one small centred line under it, as
// the companion card's free-time and day's-minimum bars are drawn.
class CaptionedBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 150;

    CaptionedBar(int thickness, int textPixels, QWidget* parent = nullptr);

    // Touches the bar and the line only where something changed.
    void showValue(double value, const QColor& fill, const QString& text, const QColor& textColor);
    QString text() const;
    const ThinBar* bar() const { return _bar; }

private:
    ThinBar* _bar;
    ElidedLabel* _text;
};
