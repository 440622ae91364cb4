#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

// Something the user holds a block by (a tray chip, a placed card): a left
// press that moves the system's drag distance starts a drag, one released
// in place is a tap. From the keyboard, Enter or Space activates it, Up and
// Down move it by a slot, Delete takes it a step back (out of the day, or
// out of the plan).
class BlockGrip : public QFrame {
    Q_OBJECT
public:
    explicit BlockGrip(QWidget* parent);

signals:
    void dragStarted();
    void tapped();
    void activated();
    void moveRequested(int steps);
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPoint> _pressedAt;
};
