#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>

#include <vector>

// A line through a few values, oldest on the left, with the latest one dotted.
// Zero sits on the bottom edge; the highest value, or 1, at the top.
void paintSparkline(QPainter& painter, QRectF area, const std::vector<int>& values, const QColor& color);

// The sparkline as a small widget; what it says for a screen reader is the caller's to set.
class Sparkline : public QWidget {
    Q_OBJECT
  public:
    Sparkline(std::vector<int> values, QWidget* parent = nullptr);

    const std::vector<int>& values() const { return _values; }
    QSize sizeHint() const override { return {120, 28}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<int> _values;
};
