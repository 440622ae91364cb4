#include "support/guard_fixture.h"

#include "support/event_loop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

WindowInfo* FakeDesktop::find(WindowHandle handle)
{
    for (WindowInfo& window : windows)
        if (window.handle == handle)
            return &window;
    return nullptr;
}

GuardDesktop FakeDesktop::operations()
{
    return GuardDesktop{
        [this]() -> std::optional<WindowInfo> {
            if (const WindowInfo* window = front ? find(*front) : nullptr; window && !window->minimized)
                return *window;
            return std::nullopt;
        },
        [this] { return windows; },
        [this](WindowHandle handle) {
            minimised.push_back(handle);
            if (WindowInfo* window = find(handle))
                window->minimized = true;
        },
        [this](WindowHandle handle) {
            restored.push_back(handle);
            if (WindowInfo* window = find(handle)) {
                window->minimized = false;
                front = handle;
            }
        },
    };
}

PermissionAnswer closeIt()
{
    return PermissionAnswer{0, std::nullopt, false};
}

PermissionAnswer pass(int minutes)
{
    return PermissionAnswer{minutes, std::nullopt, false};
}

PermissionAnswer addToWork(const QString& reason)
{
    return PermissionAnswer{0, reason, true};
}

void GuardFixture::SetUp()
{
    link.setPeerCheck(letThisProgramIn);
    link.start();
    ASSERT_NE(link.port(), 0);
    makeGuard();
}

void GuardFixture::makeGuard(std::chrono::milliseconds questionLimit)
{
    guard = std::make_unique<WorkspaceGuard>(link, clock, desktop.operations(), std::chrono::hours(24), questionLimit);
    guard->askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone answer) {
        questions.push_back(Question{intruder, std::move(answer)});
    };
    guard->onCaught = [this] { ++caught; };
    guard->onPassGranted = [this](const WorkItem& item, int minutes) { passesGranted.emplace_back(item.id(), minutes); };
    guard->onKept = [this](const WorkItem& item, const QString& reason) { keptItems.emplace_back(item.id(), reason); };
}

void GuardFixture::connectAddon(const QString& browser)
{
    const QString origin = browser == QLatin1String("Firefox") ? firefoxOrigin : extensionOrigin;
    addon = std::make_unique<AddonPeer>(origin);
    // The add-on of another browser than the one paired last needs the code pasted.
    const bool pasted = !link.pairedOrigin().isEmpty() && link.pairedOrigin() != origin;
    ASSERT_TRUE(addon->open(link.port(), pairingCode, pasted));
    ASSERT_TRUE(waitUntil([this] { return link.connected(); }));
    addon->send(QStringLiteral(R"({"type":"hello","browser":"%1"})").arg(browser));
    ASSERT_TRUE(waitUntil([&] { return link.browser() == browser; }));
    _messagesRead = 0;
}

void GuardFixture::disconnectAddon()
{
    addon->socket().close();
    ASSERT_TRUE(waitUntil([this] { return !link.connected(); }));
}

void GuardFixture::showTabs(const QList<BrowserTab>& tabs)
{
    QJsonArray list;
    for (const BrowserTab& tab : tabs) {
        list.append(QJsonObject{{QStringLiteral("id"), tab.id},
                                {QStringLiteral("url"), tab.url},
                                {QStringLiteral("title"), tab.title},
                                {QStringLiteral("active"), tab.active},
                                {QStringLiteral("windowId"), tab.windowId},
                                {QStringLiteral("frames"), QJsonArray::fromStringList(tab.frames)}});
    }
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("tabs"), list}};
    addon->send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(waitUntil([&] { return link.tabs() == tabs; }));
}

WindowHandle GuardFixture::show(const QString& process, const QString& title, const QString& path)
{
    const WindowHandle handle = _nextHandle++;
    const QString program = path.isEmpty() && !process.isEmpty() ? QStringLiteral("/usr/bin/") + process : path;
    desktop.windows.append(WindowInfo{handle, title, process, program, false});
    desktop.front = handle;
    return handle;
}

void GuardFixture::bringToFront(WindowHandle handle)
{
    desktop.front = handle;
}

void GuardFixture::unminimise(WindowHandle handle)
{
    desktop.find(handle)->minimized = false;
    desktop.front = handle;
}

void GuardFixture::close(WindowHandle handle)
{
    desktop.windows.removeIf([&](const WindowInfo& window) { return window.handle == handle; });
}

void GuardFixture::tick(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        clock.advanceSecs(1);
        guard->check(clock.now());
    }
}

void GuardFixture::startLocked(const QString& context)
{
    guard->startGettingReady(context);
    guard->lockIn();
}

QStringList GuardFixture::addonMessages()
{
    // Messages keep their order on the socket: once a marker sent now has
    // arrived, everything the guard sent before it has too.
    const QString marker = QStringLiteral("end of messages");
    link.notice(-1, marker);
    EXPECT_TRUE(waitUntil([&] { return addon->received().size() > _messagesRead && addon->received().last().contains(marker); }));
    QStringList messages;
    for (qsizetype i = _messagesRead; i + 1 < addon->received().size(); ++i) {
        const QJsonObject message = QJsonDocument::fromJson(addon->received()[i].toUtf8()).object();
        QString line = message.value(QStringLiteral("type")).toString() + u' '
                       + QString::number(message.value(QStringLiteral("tabId")).toInteger());
        if (message.contains(QStringLiteral("text")))
            line += u' ' + message.value(QStringLiteral("text")).toString();
        messages << line;
    }
    _messagesRead = addon->received().size();
    return messages;
}

QStringList GuardFixture::idsAndTitles(const QList<WorkItem>& items)
{
    QStringList out;
    for (const WorkItem& item : items)
        out << item.id() + QStringLiteral(" | ") + item.title();
    return out;
}

QStringList GuardFixture::ids(const QList<WorkItem>& items)
{
    QStringList out;
    for (const WorkItem& item : items)
        out << item.id();
    return out;
}
