#include "features/widgets/switch_row.h"

#include "features/widgets/title_with_subtitle.h"
#include "features/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ToggleSwitch* switchRow(QVBoxLayout* column, const QString& title, const QString& subtitle, const char* name,
                        QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TitleWithSubtitle(title, subtitle, TextStyle::bodyLarge, parent), 1);
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(QLatin1String(name));
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(subtitle);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return toggle;
}
