#pragma once

#include "features/dialogs/session_dialog.h"

#include <QStringList>

// "Finished when": the session's finish line, one line per item, and "Close".
// Any way of closing it is the same: there is nothing to answer.
class FinishLineDialog : public SessionDialog {
    Q_OBJECT
  public:
    FinishLineDialog(const QStringList& items, QWidget* parent);

    // Nothing to answer: the caller only learns that it closed.
    bool answer() const { return true; }
};
