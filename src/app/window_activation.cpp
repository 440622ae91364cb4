#include "app/window_activation.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

void whenActive(QWidget& window, std::chrono::milliseconds patience, std::function<void()> then)
{
    // Without a window manager (the offscreen platform, which draws pictures)
    // no activation comes later to close anything.
    if (window.isActiveWindow() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        then();
        return;
    }
    // Owned by the window, so nothing is called once it is gone.
    auto* waiting = new QObject(&window);
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    const auto finish = [waiting, pending] {
        if (!*pending)
            return;
        const std::function<void()> call = std::exchange(*pending, {});
        waiting->deleteLater();
        call();
    };
    // The activation is told before it is wholly carried out: what follows
    // runs once it is.
    QObject::connect(qApp, &QApplication::focusChanged, waiting, [&window, waiting, finish] {
        if (window.isActiveWindow())
            QTimer::singleShot(0, waiting, finish);
    });
    QTimer::singleShot(patience, waiting, finish);
}
