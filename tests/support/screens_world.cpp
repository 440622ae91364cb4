#include "support/screens_world.h"

#include "data/settings.h"
#include "services/browser/extension_link.h"
#include "services/session/focus_session.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A plain working day: the holiday season would put a hat on Nubbo.
const QDateTime start(QDate(2027, 3, 2), QTime(9, 0));

} // namespace

ScreensWorld::ScreensWorld() : clock(_world.clock)
{
    clock.set(start);
    // The guard asks the desktop for windows at its first look: none here,
    // whatever desktop the test run has.
    qunsetenv("DISPLAY");
}

ScreensWorld::~ScreensWorld() = default;

FocusSession& ScreensWorld::session()
{
    return _world.services.focusSession();
}

WorkspaceGuard& ScreensWorld::guard()
{
    return _world.services.workspaceGuard();
}

void ScreensWorld::beginSession(int minutes, const QString& what)
{
    session().begin(std::nullopt, minutes, {QStringLiteral("Chapter 3 problems")}, what, QStringLiteral("the exam"));
}

void ScreensWorld::lockIn(int minutes, const QString& what)
{
    beginSession(minutes, what);
    session().lockIn();
}

void ScreensWorld::passSeconds(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        clock.advanceSecs(1);
        session().tick();
    }
}

void ScreensWorld::showTabs(const std::vector<Tab>& tabs)
{
    ExtensionLink& link = _world.services.extensionLink();
    if (!_addon) {
        link.setPeerCheck(letThisProgramIn);
        link.start();
        _addon = std::make_unique<AddonPeer>();
        ASSERT_TRUE(_addon->open(link.port(), _world.services.settings().pairingCode()));
        _addon->send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
        ASSERT_TRUE(waitUntil([&] { return link.browser() == QStringLiteral("Chrome"); }));
    }
    _tabs = tabs;
    QJsonArray list;
    for (const Tab& tab : tabs)
        list.append(QJsonObject{{QStringLiteral("id"), tab.id},
                                {QStringLiteral("url"), tab.url},
                                {QStringLiteral("title"), tab.title},
                                {QStringLiteral("active"), false}});
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("tabs"), list}};
    _addon->send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(waitUntil([&] {
        if (link.tabs().size() != qsizetype(tabs.size()))
            return false;
        for (qsizetype i = 0; i < link.tabs().size(); ++i)
            if (link.tabs()[i].id != tabs[size_t(i)].id)
                return false;
        return true;
    }));
}

void ScreensWorld::guardLooks(const std::optional<PermissionAnswer>& answer)
{
    guard().askUser = [answer](const Intruder&, WorkspaceGuard::AnswerDone done) { done(answer); };
    guard().check(clock.now());
    guard().askUser = nullptr;
}

void ScreensWorld::grantPassOn(qint64 tabId, const QString& url, const QString& title)
{
    std::vector<Tab> tabs = _tabs;
    tabs.push_back({tabId, url, title});
    showTabs(tabs);
    guardLooks(PermissionAnswer{.minutes = 10, .reason = std::nullopt, .addToWork = false});
}

QImage render(QWidget& widget, QSize size)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
