#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class AgentView;
class Clock;
class QPainter;
class QPropertyAnimation;
struct ThemeColors;

// The track, its filled part and the tick marks of the dial, without the
// figure: a plain function so a test or a benchmark paints it into an image.
void paintDurationTrack(QPainter& painter, qreal width, int value, const ThemeColors& colors);

// A strip the width of the screen on which the session's minutes are chosen
// by tapping or dragging, or from the keyboard, with Nubbo walking along the
// track to the value.
class DurationDial : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialMin = 5;
    static constexpr int dialMax = 180;
    static constexpr int dialStep = 5;
    // Keys reach every length a session takes; the pointer stops at dialMax.
    static constexpr int keyMax = 240;
    static constexpr int pageStep = 30;
    static constexpr int stripHeight = 88;
    static constexpr int figureSize = 62;
    static constexpr int figureLift = 14;
    // How long the figure keeps walking after the last change.
    static constexpr int directionHoldMs = 260;
    static constexpr int walkMs = 90;
    static constexpr int settleMs = 260;

    using OnChanged = std::function<void(int minutes)>;

    DurationDial(int value, OnChanged onChanged, QWidget* parent = nullptr);

    int dialValue() const { return _value; }
    // From outside (the chips, a picked block): no onChanged.
    void setDialValue(int value);
    // As a user would: walks, and reports a change through onChanged.
    void chooseValue(int value);
    // "50 minutes", as assistive technology reads the value.
    static QString spokenValue(int value);
    // −1 while the value falls, +1 while it grows, 0 at rest.
    int dialDirection() const { return _direction; }
    AgentView* figure() const { return _figure; }
    // Only the season reads the clock; it must outlive the dial.
    void setClock(const Clock& clock);

    // Where the figure's left edge goes for a value, in a strip `width` wide.
    static qreal figureLeft(int value, qreal width);
    // The value a pointer at x picks in a strip `width` wide.
    static int valueAt(qreal x, qreal width);

    QSize sizeHint() const override { return {320, stripHeight}; }
    QSize minimumSizeHint() const override { return {figureSize * 2, stripHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _setFromX(qreal x);
    void _announce();
    void _setDirection(int direction);
    void _moveFigure(bool animated);

    int _value;
    OnChanged _onChanged;
    int _direction = 0;
    QTimer _directionTimer;
    AgentView* _figure;
    QPropertyAnimation* _walk;
    qreal _pressX = 0;
    bool _dragging = false;
};
