#pragma once

#include "services/session/quit_decision.h"
#include "services/workspace/workspace_guard.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class AgentMemory;
class FocusSession;
class QWidget;

// The dialogs that make the user face a cost. Each opens modally over
// `parent` and returns at once; the answer comes later through `done`, which
// is called exactly once (also when the dialog closes without an answer, with
// that case's default). A dialog whose parent goes away closes without acting
// and answers that default. Without a parent, the default comes at once.

// The trimmed reason, or nothing when the user cancelled.
void askPauseReason(QWidget* parent, std::function<void(std::optional<QString>)> done);

// Completes when the user closed it.
void showSessionObjectives(QWidget* parent, const QStringList& items, std::function<void()> done);

void askBeforeQuitting(QWidget* parent, std::chrono::milliseconds left, const QStringList& items, const QString& what,
                       const QString& why, bool alreadyHalved, std::function<void(QuitDecision)> done);

// One answer per item: the current answers padded with false, as saved.
void askObjectivesReached(QWidget* parent, const std::vector<bool>& current, const QStringList& items,
                          std::function<void(std::vector<bool>)> done);

// Runs the quit gate for `session`: quit records the answers and stops the
// session with the reason as the excuse; half halves it. `ended` is true only
// when the session was stopped. A session that stops or runs out while the
// gate is open closes the gate, and nothing is done.
void leaveThroughQuitGate(QWidget* parent, FocusSession& session, std::function<void(bool ended)> done);

// "Why is <title> the work?": the trimmed reason once it passes the
// distraction rules' test, or nothing when the user said it isn't.
void askWhyItIsTheWork(QWidget* parent, const QString& itemTitle, std::function<void(std::optional<QString>)> done);

// The question about something off the list during the lock. Nubbo's memory
// holds the item's title while the question is open. Without a parent the
// answer is nothing, at once.
void askAboutIntruder(QWidget* parent, const Intruder& intruder, AgentMemory& memory, int passesLeft,
                      std::function<void(std::optional<PermissionAnswer>)> done);
