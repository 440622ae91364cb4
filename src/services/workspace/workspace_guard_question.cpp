#include "services/workspace/workspace_guard_question.h"

#include "services/workspace/workspace_guard_host_call.h"

#include <QPointer>
#include <QTimer>

#include <memory>

void GuardQuestion::ask(const std::function<void(AnswerDone)>& put, AnswerDone answered,
                        std::function<void()> timedOut) const
{
    auto open = std::make_shared<bool>(true);
    auto* limit = new QTimer(&_owner);
    limit->setSingleShot(true);
    limit->setInterval(_limit);
    QObject::connect(limit, &QTimer::timeout, &_owner, [open, limit, timedOut = std::move(timedOut)] {
        limit->deleteLater();
        if (!*open)
            return;
        *open = false;
        timedOut();
    });
    limit->start();

    QPointer<QObject> owner(&_owner);
    QPointer<QTimer> limitTimer(limit);
    auto answer = [owner, open, limitTimer, answered](std::optional<PermissionAnswer> given) {
        if (!*open || owner.isNull())
            return;
        *open = false;
        if (limitTimer) {
            limitTimer->stop();
            limitTimer->deleteLater();
        }
        answered(given);
    };
    if (!callHost("askUser", [&] { put(std::move(answer)); }) && *open) {
        *open = false;
        limit->stop();
        limit->deleteLater();
        answered(std::nullopt);
    }
}
