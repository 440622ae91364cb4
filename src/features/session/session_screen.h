#pragma once

#include "features/screen_context.h"

#include <QWidget>

#include <functional>

class AgentMemory;
class AgentSpeaking;
class Clock;
class ElidedLabel;
class FaceMonitorService;
class FocusSession;
class PassBar;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SessionStat;
class Settings;
class ThinBar;
class WorkItemList;
class WorkspaceGuard;

// The main window's face while a locked session runs in full view: the big
// clock, progress, unlocks and webcam, the finish-line and pause controls,
// the running pass, the allowed list with the user's reasons, the way back to
// the small card and the quit gate. The session notifies every second, so
// each refresh touches only what changed.
class SessionScreen : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onObjectives;
        std::function<void()> onPause;
        // Back to the small companion card.
        std::function<void()> onBackToWork;
    };

    SessionScreen(const ScreenContext& context, Actions actions, QWidget* parent = nullptr);

    // What the session's once-a-second notice runs.
    void refresh();

private:
    void _buildAgent(QVBoxLayout* page);
    void _buildClock(QVBoxLayout* page);
    void _buildNotices(QVBoxLayout* page);
    void _buildStats(QVBoxLayout* page);
    void _buildControls(QVBoxLayout* page);
    void _buildAllowed(QVBoxLayout* page);
    void _buildWayOut(QVBoxLayout* page);
    void _connectServices();

    FocusSession& _session;
    WorkspaceGuard& _guard;
    AgentMemory& _memory;
    Settings& _settings;
    FaceMonitorService& _camera;
    const Clock& _clock;
    Actions _actions;

    AgentSpeaking* _agent;
    QLabel* _timeLeft;
    ThinBar* _progress;
    ElidedLabel* _paused;
    QLabel* _cannotSave;
    SessionStat* _unlocks;
    SessionStat* _webcam;
    QPushButton* _pause;
    PassBar* _passBar;
    WorkItemList* _allowed;
};
