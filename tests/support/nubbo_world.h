#pragma once

// A session as the program runs it, on a real store in a temporary folder:
// the real guard (looking at a desktop the test lays out), the real webcam
// monitor (fed the detector's lines by the test), a manual clock, and Nubbo's
// voice speaking into a recording output.

#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/browser/extension_link.h"
#include "services/monitor/face_monitor_service.h"
#include "services/nubbo/agent_mood.h"
#include "services/nubbo/nubbo_voice.h"
#include "services/nubbo/sound_output.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(AgentMood mood, std::ostream* os)
{
    *os << agentMoodName(mood).toStdString();
}
inline void PrintTo(const AgentState& state, std::ostream* os)
{
    *os << agentMoodName(state.mood).toStdString() << " / " << state.headline.toStdString() << " / "
        << state.detail.toStdString();
}

// Remembers every call, in order: "play:start.wav", "alarm:phone.wav", "stopAlarm".
class RecordingOutput final : public SoundOutput {
public:
    void play(const QString& file) override { calls << QStringLiteral("play:") + file; }
    void alarm(const QString& file) override { calls << QStringLiteral("alarm:") + file; }
    void stopAlarm() override { calls << QStringLiteral("stopAlarm"); }

    QStringList calls;
};

inline const QDateTime worldStart(QDate(2026, 3, 2), QTime(9, 0));

struct NubboWorld {
    // A fresh store, or the store another run left at `database`.
    explicit NubboWorld(const QString& database = QString())
    {
        store.open(database.isEmpty() ? folder.file(QStringLiteral("quorvel.db")) : database);
    }

    // The detector says something, as one line of its output.
    void detector(const char* event)
    {
        camera.handleLine(QStringLiteral(R"({"event":"%1"})").arg(QLatin1String(event)));
    }

    void begin(int minutes = 50, const QString& what = QStringLiteral("Organic chemistry"))
    {
        session.begin(std::nullopt, minutes, {QStringLiteral("Chapter 3")}, what, QStringLiteral("exam"));
    }
    void lockIn(int minutes = 50, const QString& what = QStringLiteral("Organic chemistry"))
    {
        begin(minutes, what);
        session.lockIn();
    }
    // Seconds pass one by one, each with its tick, as while the program runs.
    void tickSeconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advanceSecs(1);
            session.tick();
        }
    }

    TempFolder folder;
    ManualClock clock{worldStart};
    Store store{clock};
    Settings settings{store};
    ExtensionLink link{QStringLiteral("246810"), 0, clock};
    // What the guard sees on screen.
    QList<WindowInfo> windows;
    WorkspaceGuard guard{link, clock,
                         GuardDesktop{.activeWindow = [] { return std::optional<WindowInfo>(); },
                                      .allWindows = [this] { return windows; },
                                      .minimize = [](WindowHandle) {},
                                      .restore = [](WindowHandle) {}}};
    FaceMonitorService camera{clock};
    FocusSession session{FocusSession::Collaborators{
        .store = store, .settings = settings, .clock = clock, .guard = &guard, .camera = &camera}};
    AgentMemory memory{QString(), 0, 0, clock};
    RecordingOutput output;
    NubboVoice voice{output, [this] { return settings.soundEnabled(); }};
};
