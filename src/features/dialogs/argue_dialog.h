#pragma once

#include "features/dialogs/session_dialog.h"

#include <optional>

class QPushButton;
class ReasonField;

// "Why is <title> the work?", asked before locking in about something held
// back from the list. "Add it" wants a reason that passes the distraction
// rules' test; "It isn't", Esc or a click outside leave it off the list.
class ArgueDialog : public SessionDialog {
    Q_OBJECT
  public:
    static constexpr int wordsWanted = 8;

    ArgueDialog(const QString& itemTitle, QWidget* parent);

    // The trimmed reason once "Add it" closed the dialog.
    std::optional<QString> answer() const { return _answer; }

  private:
    ReasonField* _field;
    QPushButton* _add;
    std::optional<QString> _answer;
};
