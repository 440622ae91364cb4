#pragma once

#include "features/weeks/day_bars_painter.h"

#include <QWidget>

// The day bars as a control: hovering a bar, or moving to it with the arrow
// keys once the chart has focus, shows that day's numbers in a tooltip; a
// screen reader reads the chart as a table of days and minutes.
class DayBarsChart : public QWidget {
    Q_OBJECT
  public:
    static constexpr int columnCount = 2; // the day, its minutes

    explicit DayBarsChart(QWidget* parent = nullptr);

    // Starts the keyboard on today, the last day.
    void setChart(day_bars::Chart chart);
    const day_bars::Chart& chart() const { return _chart; }
    int dayCount() const { return int(_chart.days.size()); }

    // The day the keyboard is on.
    int current() const { return _current; }
    // The day drawn highlighted: under the pointer, else the keyboard's while focused; -1 for none.
    int highlighted() const;

    // A day as the table reads it: its date, and its minutes.
    QString cellText(int day, int column) const;
    // Everything about a day in one sentence, for its tooltip and the screen reader.
    QString dayDescription(int day) const;
    // The day's column in this widget's coordinates.
    QRect dayRect(int day) const;

    QSize sizeHint() const override { return {512, 190}; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void _moveTo(int day);
    void _announce();

    day_bars::Chart _chart;
    int _current = -1;
    int _hovered = -1;
};
