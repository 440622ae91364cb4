#pragma once

#include "core/clock.h"
#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/focus_session.h"

#include "support/temp_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

// Collaborators that only record what the session asked of them.
struct RecordingGuard : SessionGuard {
    QStringList calls;
    // Like the real guard, it holds a list from getting ready until stop.
    std::optional<Workspace> list;
    TextMap keptReasons;
    QList<WorkItem> shown;
    void startGettingReady(const QString& context) override
    {
        calls << QStringLiteral("startGettingReady:") + context;
        list.emplace();
    }
    void lockIn() override { calls << QStringLiteral("lockIn"); }
    void resumeLocked(const Workspace& workspace, const QString& context, const TextMap& kept) override
    {
        calls << QStringLiteral("resumeLocked:") + context;
        list = workspace;
        keptReasons = kept;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        list.reset();
    }
    const Workspace* workspace() const override { return list ? &*list : nullptr; }
    const TextMap& kept() const override { return keptReasons; }
    int passesLeft() const override { return list ? list->passesLeft() : Workspace::passesPerSession; }
    const QList<WorkItem>& allowedItems() const override { return shown; }
};

struct RecordingCamera : SessionCamera {
    bool available = true;
    int starts = 0, stops = 0, replays = 0;
    std::optional<QDateTime> nobodySince;
    bool dark = false;
    bool alarm = false;
    bool initialize() override { return available; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void replayPhone() override { ++replays; }
    std::optional<QDateTime> noBodySince() const override { return nobodySince; }
    bool lowLight() const override { return dark; }
    void setNoBodyAlarm(bool on) override { alarm = on; }
};

struct RecordingPhone : SessionPhone {
    std::vector<std::pair<qint64, QString>> published;  // seconds left, resume key
    int closes = 0;
    void publish(std::chrono::milliseconds left, const QString& resumeKey) override
    {
        published.emplace_back(std::chrono::duration_cast<std::chrono::seconds>(left).count(), resumeKey);
    }
    void close() override { ++closes; }
};

struct RecordingCompanion : SessionCompanion {
    int enters = 0, leaves = 0;
    void enter() override { ++enters; }
    void leave(std::function<void()> done) override
    {
        ++leaves;
        if (done)
            done();
    }
};

// A real store on a real file, a manual clock and recording collaborators.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.open(folder.file(QStringLiteral("quorvel.db")));
        session = makeSession();
    }

    std::unique_ptr<FocusSession> makeSession()
    {
        return std::make_unique<FocusSession>(FocusSession::Collaborators{
            .store = store,
            .settings = settings,
            .clock = clock,
            .guard = &guard,
            .camera = &camera,
            .phone = &phone,
            .companion = &companion,
            .journal = withJournal ? &journal : nullptr,
            .notify = [this](const QString& text) { notifications << text; },
            .unsavedEndPath = SessionEnd::pathIn(folder.path())});
    }

    void lockIn(int minutes = 50, const QString& what = QStringLiteral("Chemistry"))
    {
        session->begin(std::nullopt, minutes, {QStringLiteral("Chapter 3")}, what, QStringLiteral("exam"));
        session->lockIn();
    }

    // One second passes and the ticker fires.
    void tickSeconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advanceSecs(1);
            session->tick();
        }
    }

    QVariant column(const QString& name)
    {
        const QString connection = QUuid::createUuid().toString();
        QVariant value;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(folder.file(QStringLiteral("quorvel.db")));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT %1 FROM sessions ORDER BY id DESC LIMIT 1").arg(name));
            if (q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase(connection);
        return value;
    }

    qint64 leftSeconds() const { return std::chrono::duration_cast<std::chrono::seconds>(session->left()).count(); }

    TempFolder folder;
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    Store store{clock};
    Settings settings{store};
    RecordingGuard guard;
    RecordingCamera camera;
    RecordingPhone phone;
    RecordingCompanion companion;
    QStringList notifications;
    Journal journal{folder.path()};
    bool withJournal = true;
    std::unique_ptr<FocusSession> session;
};
