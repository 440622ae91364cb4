/*
 * Shows a checklist seeded with the earlier ticks and takes over the edited ones when Save is
 * clicked. _answer is padded to the item count before the checklist is built, so answer() has one
 * entry per item even if the dialog closes another way.
 */
#include "features/dialogs/finish_line_check_in.h"

#include "features/widgets/objective_checklist.h"

#include <QPushButton>
#include <QVBoxLayout>

std::vector<bool> FinishLineCheckIn::padded(const std::vector<bool>& current, qsizetype items)
{
    std::vector<bool> answers(size_t(std::max<qsizetype>(items, 0)), false);
    // A current of {true} with 3 items gives {true, false, false}; ticks beyond the last item are
    // dropped.
    for (size_t i = 0; i < answers.size() && i < current.size(); ++i)
        answers[i] = current[i];
    return answers;
}

FinishLineCheckIn::FinishLineCheckIn(const std::vector<bool>& current, const QStringList& items, QWidget* parent)
    : SessionDialog(parent, 380, Outside::staysOpen), _answer(padded(current, items.size()))
{
    setObjectName(QStringLiteral("finishLineCheckIn"));
    addTitle(QStringLiteral("Did you reach the finish line?"));
    _checklist = new ObjectiveChecklist(items, _answer, this);
    column()->addWidget(_checklist);
    auto* save = addAction(QStringLiteral("Save"), QStringLiteral("filled"), QStringLiteral("save"));
    connect(save, &QPushButton::clicked, this, [this] {
        _answer = _checklist->ticks();
        accept();
    });
}
