#pragma once

#include "core/clock.h"
#include "data/session_row.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/notifications/notification_quiet.h"
#include "services/notify.h"
#include "services/session/focus_session.h"

#include "support/event_loop.h"
#include "support/temp_folder.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <memory>

// The parts of the program that quiet the notifications, over a real store
// file: the session engine drives the quiet through its port and sends its
// end-of-session notice as the program does. A run ends in `crash()` with
// nothing put back, as a kill would leave it, and `start()` is the next run.
class QuietWorld {
  public:
    // `makoConfiguration` is where mako's configuration is looked for.
    explicit QuietWorld(QDBusConnection bus, QString makoConfiguration = {})
        : _bus(bus), _makoConfiguration(std::move(makoConfiguration))
    {
        start();
    }

    void start()
    {
        _store = std::make_unique<Store>(clock);
        _store->open(folder.file(QStringLiteral("quorvel.db")));
        _settings = std::make_unique<Settings>(*_store);
        quiet = std::make_unique<NotificationQuiet>(
            *_settings, _bus, NotificationQuiet::Options{.makoConfiguration = _makoConfiguration});
        quiet->start();
        settle();
        session = std::make_unique<FocusSession>(FocusSession::Collaborators{
            .store = *_store,
            .settings = *_settings,
            .clock = clock,
            .quiet = quiet.get(),
            .notify = [this](const QString& text) { notify(text, _bus, quiet->noticesCritical()); },
            .unsavedEndPath = SessionEnd::pathIn(folder.path())});
    }

    // What the program does at start after the quiet started: the session
    // that was running comes back.
    void resumeLive()
    {
        if (const std::optional<SessionRow> live = _store->liveSession())
            session->resume(*live);
        settle();
    }

    void crash()
    {
        session.reset();
        quiet.reset();
        _settings.reset();
        _store.reset();
    }

    void lockIn()
    {
        session->begin(std::nullopt, 50, {}, QStringLiteral("Chemistry"), QStringLiteral("exam"));
        session->lockIn();
        settle();
    }

    // Ends the session as finished: the end-of-session notice goes out.
    void finish()
    {
        session->stop(true);
        settle();
    }

    void settle()
    {
        bool settled = false;
        quiet->whenSettled([&settled] { settled = true; });
        waitUntil([&settled] { return settled; }, 15000);
    }

    Settings& settings() { return *_settings; }

    TempFolder folder;
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<NotificationQuiet> quiet;
    std::unique_ptr<FocusSession> session;

  private:
    QDBusConnection _bus;
    QString _makoConfiguration;
    std::unique_ptr<Store> _store;
    std::unique_ptr<Settings> _settings;
};

// A notification of another program; its id, or 0 when it was refused.
inline uint notifyAsAnotherProgram(QDBusConnection bus, const QString& summary, bool critical = false)
{
    QVariantMap hints;
    if (critical)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Chat") << uint(0) << QString() << summary << QStringLiteral("New message") << QStringList()
         << hints << int(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.arguments().isEmpty() ? 0 : reply.arguments().first().toUInt();
}
