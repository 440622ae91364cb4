#include "features/dialogs/session_dialogs.h"

#include "features/dialogs/argue_dialog.h"
#include "features/dialogs/dialog_answer.h"
#include "features/dialogs/finish_line_check_in.h"
#include "features/dialogs/finish_line_dialog.h"
#include "features/dialogs/pause_reason_dialog.h"
#include "features/dialogs/quit_gate.h"
#include "features/dialogs/unlock_dialog.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

#include <QPointer>

void askPauseReason(QWidget* parent, std::function<void(std::optional<QString>)> done)
{
    if (!parent) {
        done(std::nullopt);
        return;
    }
    openAnswering(new PauseReasonDialog(parent), std::move(done));
}

void showSessionObjectives(QWidget* parent, const QStringList& items, std::function<void()> done)
{
    if (!parent) {
        done();
        return;
    }
    // The bool the dialog answers with is dropped, since the caller only learns that the list was
    // closed.
    openAnswering<FinishLineDialog, bool>(new FinishLineDialog(items, parent), [done](bool) { done(); });
}

void askBeforeQuitting(QWidget* parent, std::chrono::milliseconds left, const QStringList& items, const QString& what,
                       const QString& why, bool alreadyHalved, std::function<void(QuitDecision)> done)
{
    if (!parent) {
        done(QuitDecision{});
        return;
    }
    openAnswering(new QuitGate(left, items, what, why, alreadyHalved, parent), std::move(done));
}

void askObjectivesReached(QWidget* parent, const std::vector<bool>& current, const QStringList& items,
                          std::function<void(std::vector<bool>)> done)
{
    if (!parent) {
        // The saved answers may be fewer than the items: {true} with three items becomes {true,
        // false, false}.
        done(FinishLineCheckIn::padded(current, items.size()));
        return;
    }
    openAnswering(new FinishLineCheckIn(current, items, parent), std::move(done));
}

void leaveThroughQuitGate(QWidget* parent, FocusSession& session, std::function<void(bool)> done)
{
    // Only a locked session goes through the gate; in any other phase nothing is asked and the
    // session is left as it is.
    if (!parent || session.phase() != FocusPhase::locked) {
        done(false);
        return;
    }
    // The answer arrives after this function has returned, when the session may be gone; the
    // guarded pointer then reads null instead of dangling.
    QPointer<FocusSession> watched(&session);
    auto* gate = new QuitGate(session.left(), session.objectives(), session.what(), session.why(), session.halved(),
                              parent);
    // Whatever the user decides about a session that is no longer running
    // would act on the wrong thing: the gate goes away instead.
    QObject::connect(&session, &FocusSession::changed, gate, [gate, &session] {
        // A change that leaves the session locked, such as one to its remaining time, must not
        // close the gate.
        if (session.phase() != FocusPhase::locked)
            gate->reject();
    });
    // A deleted session rejects the gate too. Qt clears guarded pointers before it emits
    // destroyed, so the answer below already finds null.
    QObject::connect(&session, &QObject::destroyed, gate, &QDialog::reject);
    openAnswering<QuitGate, QuitDecision>(gate, [watched, done](QuitDecision decision) {
        FocusSession* running = watched.data();
        // The phase is checked again because the gate's decision counts only while the session is
        // still locked. A gate rejected by the connections above ends here with false.
        if (!running || running->phase() != FocusPhase::locked) {
            done(false);
            return;
        }
        switch (decision.choice) {
        case QuitChoice::quit:
            running->recordObjectiveResults(decision.objectiveResults);
            // The results are recorded before the session stops. The stop itself reports true once
            // it completes, so this case returns without reaching the false below.
            running->stop(false, decision.reason, [done] { done(true); });
            return;
        case QuitChoice::half:
            running->halve();
            break;
        case QuitChoice::stay:
            break;
        }
        done(false);
    });
}

void askWhyItIsTheWork(QWidget* parent, const QString& itemTitle, std::function<void(std::optional<QString>)> done)
{
    if (!parent) {
        done(std::nullopt);
        return;
    }
    openAnswering(new ArgueDialog(itemTitle, parent), std::move(done));
}

void askAboutIntruder(QWidget* parent, const Intruder& intruder, AgentMemory& memory, int passesLeft,
                      std::function<void(std::optional<PermissionAnswer>)> done)
{
    if (!parent) {
        done(std::nullopt);
        return;
    }
    memory.sawIntruder(intruder.item.title());
    auto* dialog = new UnlockDialog(intruder.item, passesLeft, parent);
    if (!intruder.note.isEmpty())
        dialog->setNote(intruder.note);
    openAnswering<UnlockDialog, std::optional<PermissionAnswer>>(
        dialog, [&memory, done](std::optional<PermissionAnswer> answer) {
            memory.clearIntruder();
            done(std::move(answer));
        });
}
