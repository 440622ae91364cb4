#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

// Something the user holds a block by (a tray chip, a placed card): a left
// press that moves the system's drag distance starts a drag, one released
// in place is a tap.
class BlockGrip : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void dragStarted();
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> _pressedAt;
};
