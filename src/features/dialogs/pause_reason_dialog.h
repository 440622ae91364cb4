#pragma once

#include "features/dialogs/session_dialog.h"

#include <optional>

class QLineEdit;
class QPushButton;

// "Pause timer": the reason comes first. Pause stays disabled while the
// reason is blank; a click outside, Esc or "Cancel" mean no pause.
class PauseReasonDialog : public SessionDialog {
    Q_OBJECT
  public:
    static constexpr int longestReason = 200;

    explicit PauseReasonDialog(QWidget* parent);

    // The trimmed reason once "Pause" (or Enter) closed the dialog.
    std::optional<QString> answer() const { return _answer; }

  private:
    void _pause();

    QLineEdit* _field;
    QPushButton* _pauseButton;
    std::optional<QString> _answer;
};
