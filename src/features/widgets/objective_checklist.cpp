#include "features/widgets/objective_checklist.h"

#include "features/theme/app_theme.h"
#include "features/widgets/elided_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ObjectiveChecklist::ObjectiveChecklist(const QStringList& items, const std::vector<bool>& ticks, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("objectiveChecklist"));
    setProperty("surface", QStringLiteral("outlined"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(2);

    auto* heading = new QLabel(QStringLiteral("Did you get there?"), this);
    heading->setObjectName(QStringLiteral("checklistHeading"));
    AppTheme::setTextStyle(heading, TextStyle::titleSmall);
    column->addWidget(heading);
    column->addSpacing(4);

    for (int index = 0; index < items.size(); ++index) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("objective%1").arg(index));
        box->setAccessibleName(items[index]);
        // The size check comes first, so a short list is never read past its end: three items with
        // one tick given leave the last two unticked.
        box->setChecked(size_t(index) < ticks.size() && ticks[size_t(index)]);
        // The item's text sits beside the box rather than in it, so a long
        // item is cut short instead of widening the dialog.
        auto* text = new ElidedLabel(items[index], 2, this);
        text->setObjectName(QStringLiteral("objectiveText%1").arg(index));
        text->setBuddy(box);
        row->addWidget(box, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addLayout(row);
        // Connected after the first state is set, so building the list emits no ticked signal.
        connect(box, &QCheckBox::stateChanged, this,
                [this, index](int state) { emit ticked(index, state == Qt::Checked); });
        _boxes.push_back(box);
    }
}

std::vector<bool> ObjectiveChecklist::ticks() const
{
    std::vector<bool> values;
    values.reserve(_boxes.size());
    for (const QCheckBox* box : _boxes)
        values.push_back(box->checkState() == Qt::Checked);
    return values;
}

QCheckBox* ObjectiveChecklist::box(int index) const
{
    // An index out of range gives null, which callers must check for.
    return index >= 0 && size_t(index) < _boxes.size() ? _boxes[size_t(index)] : nullptr;
}
