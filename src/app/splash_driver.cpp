/*
 * Pairs a repeating frame timer with a one-shot end timer.
 */
#include "app/splash_driver.h"

#include "app/splash_timeline.h"

TimerSplashDriver::TimerSplashDriver()
{
    _frame.setInterval(splash_timeline::frameMs);
    _finish.setInterval(splash_timeline::finishMs);
    _finish.setSingleShot(true);
}

void TimerSplashDriver::start(std::function<void()> frame, std::function<void()> finish)
{
    // Connections add up, so call start() once per driver: a second call would double both
    // callbacks.
    QObject::connect(&_frame, &QTimer::timeout, std::move(frame));
    QObject::connect(&_finish, &QTimer::timeout, std::move(finish));
    _frame.start();
    _finish.start();
}
