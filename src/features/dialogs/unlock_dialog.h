#pragma once

#include "features/dialogs/session_dialog.h"
#include "services/workspace/workspace_guard.h"

#include <QTimer>

#include <chrono>
#include <optional>

class ActionBar;
class AgentSpeaking;
class QPushButton;
class ReasonField;

// The question about something that is not on the session's list: close it,
// argue it onto the list, or spend an unlock on it. Unanswered, it closes
// itself as "Close it" after 45 seconds, whichever view it shows.
class UnlockDialog : public SessionDialog {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds timeLimit{45'000};
    static constexpr int passMinutes = 10;
    static constexpr int wordsWanted = 8;

    UnlockDialog(const WorkItem& item, int passesLeft, QWidget* parent, std::chrono::milliseconds limit = timeLimit);

    // A line under the item saying more than its name (why the question
    // is about a whole browser, say).
    void setNote(const QString& text);

    // Nothing until a choice closed it.
    std::optional<PermissionAnswer> answer() const { return _answer; }
    bool showsReason() const { return _reasonShown; }
    // Runs from the moment the dialog opens; named "unlockTimeout".
    QTimer& timeout() { return _timeout; }

    // The second line Nubbo says for a number of passes left.
    static QString passesLine(int passesLeft);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void _buildReasonField();
    // Close it, it is the work, or unlock.
    void _buildFirstActions(int passesLeft);
    // Back, or add it to the work with the reason given.
    void _buildReasonActions();
    void _setUpTimeout(std::chrono::milliseconds limit);
    void _showReason(bool shown);
    void _answerWith(PermissionAnswer answer);

    QTimer _timeout;
    AgentSpeaking* _agent;
    ReasonField* _field;
    ActionBar* _firstActions;
    ActionBar* _reasonActions;
    QPushButton* _add;
    bool _reasonShown = false;
    bool _timeoutStarted = false;
    std::optional<PermissionAnswer> _answer;
};
