#include "features/dialogs/session_dialogs.h"

#include "services/session/focus_session.h"

// Until the dialogs exist every question answers its "nothing said" default at
// once, so the flows that call them already run end to end.

void askPauseReason(QWidget*, std::function<void(std::optional<QString>)> done)
{
    done(std::nullopt);
}

void showSessionObjectives(QWidget*, const QStringList&, std::function<void()> done)
{
    done();
}

void askBeforeQuitting(QWidget*, std::chrono::milliseconds, const QStringList&, const QString&, const QString&,
                       std::function<void(QuitDecision)> done)
{
    done(QuitDecision{});
}

void askObjectivesReached(QWidget*, const std::vector<bool>& current, const QStringList& items,
                          std::function<void(std::vector<bool>)> done)
{
    std::vector<bool> answers(size_t(items.size()), false);
    for (size_t i = 0; i < answers.size() && i < current.size(); ++i)
        answers[i] = current[i];
    done(answers);
}

void leaveThroughQuitGate(QWidget*, FocusSession&, std::function<void(bool)> done)
{
    done(false);
}

void askWhyItIsTheWork(QWidget*, const QString&, std::function<void(std::optional<QString>)> done)
{
    done(std::nullopt);
}

void askAboutIntruder(QWidget*, const Intruder&, const AgentMemory&, int,
                      std::function<void(std::optional<PermissionAnswer>)> done)
{
    done(std::nullopt);
}
