#pragma once

#include <QColor>
#include <QWidget>

// A flat progress bar a few pixels high: a track with a filled share from
// the left. Repaints only when the filled width or a colour changes, so a
// bar fed every second costs nothing while it stands still.
class ThinBar : public QWidget {
    Q_OBJECT
public:
    ThinBar(int thickness, QColor track, QColor fill, QWidget* parent = nullptr);

    // Clamped to 0..1.
    void setValue(double value);
    double value() const { return _value; }
    void setColors(const QColor& track, const QColor& fill);
    QColor trackColor() const { return _track; }
    QColor fillColor() const { return _fill; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int _fillWidth(double value) const;

    double _value = 0.0;
    int _shownWidth = 0;
    QColor _track;
    QColor _fill;
};
