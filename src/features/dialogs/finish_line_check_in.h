#pragma once

#include "features/dialogs/session_dialog.h"

#include <QStringList>

#include <vector>

class ObjectiveChecklist;

// "Did you reach the finish line?" at the end of a session: the checklist and
// "Save". Closed any other way, the answers it started with stand.
class FinishLineCheckIn : public SessionDialog {
    Q_OBJECT
  public:
    FinishLineCheckIn(const std::vector<bool>& current, const QStringList& items, QWidget* parent);

    // One answer per item: as saved, or the starting answers.
    std::vector<bool> answer() const { return _answer; }

    // The current answers made as long as the items, false where missing.
    static std::vector<bool> padded(const std::vector<bool>& current, qsizetype items);

  private:
    ObjectiveChecklist* _checklist;
    std::vector<bool> _answer;
};
