#pragma once

#include <QTimer>

#include <functional>

// What moves the splash on: a frame every 41 ms and the end after 1.2 s.
// The program uses Qt's timers; a test moves time by hand.
class SplashDriver {
public:
    virtual ~SplashDriver() = default;
    virtual void start(std::function<void()> frame, std::function<void()> finish) = 0;
    virtual void cancelFinish() = 0;
};

class TimerSplashDriver final : public SplashDriver {
public:
    TimerSplashDriver();
    void start(std::function<void()> frame, std::function<void()> finish) override;
    void cancelFinish() override { _finish.stop(); }

private:
    QTimer _frame;
    QTimer _finish;
};
