#include "services/workspace/workspace_guard_question.h"

#include "services/browser/browser_families.h"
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

void LostAddon::follow(bool locked, bool connected, const QString& addonBrowser)
{
    if (!locked) {
        _linked.clear();
        _gone = false;
    } else if (connected) {
        _linked = addonBrowser;
        _gone = false;
    } else if (!_linked.isEmpty()) {
        _gone = true;
    }
}

QString LostAddon::noteFor(const WorkItem& item) const
{
    if (!_gone || item.kind() != ItemKind::app)
        return {};
    // A browser's window items are keyed by its process name, with what sets
    // one window apart after a "~".
    const BrowserFamily* family = browserFamilyOf(item.key().section(u'~', 0, 0));
    if (!family || !addonSpeaksFor(_linked, *family))
        return {};
    return QStringLiteral("The add-on in %1 stopped answering, so Quorvel sees only the whole window, not its "
                          "tabs. Turn the add-on back on, or restart %1, to have tabs guarded again.")
        .arg(family->name);
}
