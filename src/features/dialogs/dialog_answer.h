#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// Opens `dialog` window-modally and calls `done` exactly once with its
// answer: what `dialog->answer()` holds when it finishes, or, when it is
// destroyed unfinished (its window went away), what it held at opening. That
// late call waits for the event loop, so it never runs inside a destructor.
template <typename Dialog, typename Answer> void openAnswering(Dialog* dialog, std::function<void(Answer)> done)
{
    auto pending = std::make_shared<std::function<void(Answer)>>(std::move(done));
    const auto deliver = [pending](Answer answer) {
        if (!*pending)
            return;
        const std::function<void(Answer)> callback = std::exchange(*pending, {});
        callback(std::move(answer));
    };
    const Answer unanswered = dialog->answer();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, deliver] { deliver(dialog->answer()); });
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(), [deliver, unanswered] {
        QTimer::singleShot(0, QCoreApplication::instance(), [deliver, unanswered] { deliver(unanswered); });
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
