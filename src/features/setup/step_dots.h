#pragma once

#include <QWidget>

#include <functional>

// One dot per step: the current one long, the ones ahead faint. A tap on a dot
// asks to go to that step; the screen decides whether it may.
class StepDots : public QWidget {
    Q_OBJECT
public:
    StepDots(int count, std::function<void(int step)> onTap, QWidget* parent = nullptr);

    int current() const { return _current; }
    void setCurrent(int step);
    // Where dot `step` is drawn.
    QRectF dotRect(int step) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int _count;
    int _current = 0;
    std::function<void(int)> _onTap;
};
