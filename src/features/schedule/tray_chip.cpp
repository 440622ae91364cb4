#include "features/schedule/tray_chip.h"

#include "features/schedule/schedule_icons.h"
#include "features/theme/app_theme.h"
#include "features/widgets/keyed_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QString trayChipText(const PlanBlock& block)
{
    // The tray also compares this text to decide on a rebuild, so whatever the chip shows of a
    // block should be part of it.
    return block.title + QStringLiteral(" · ") + QString::number(block.minutes) + QStringLiteral("m");
}

const QString TrayChip::trayChipKeys =
    QStringLiteral("Enter: place it in the first free half hour · Delete: remove it · or drag it into the day");

TrayChip::TrayChip(const PlanBlock& block, QWidget* parent) : BlockGrip(parent), _block(block)
{
    const ThemeColors& colors = AppTheme::current().colors();
    // The block's id goes into the object names, so chips in one tray can be told apart.
    setObjectName(keyedName(QLatin1String("trayChip"), block.id));
    setAccessibleName(trayChipText(block));
    setAccessibleDescription(trayChipKeys);
    setToolTip(trayChipKeys);
    setProperty("surface", QStringLiteral("chip"));
    setCursor(Qt::OpenHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(4);
    auto* handle = new QLabel(this);
    handle->setPixmap(scheduleIcon(ScheduleIcon::dragHandle, colors.secondaryText, 16).pixmap(16, 16));
    row->addWidget(handle);
    auto* label = new QLabel(trayChipText(block), this);
    label->setObjectName(keyedName(QLatin1String("trayChipLabel"), block.id));
    label->setAccessibleName(label->text());
    AppTheme::setTextStyle(label, TextStyle::labelLarge);
    row->addWidget(label);
    auto* remove = new QToolButton(this);
    remove->setObjectName(keyedName(QLatin1String("removeBlockButton"), block.id));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + block.title);
    remove->setIcon(scheduleIcon(ScheduleIcon::remove, colors.secondaryText, 16));
    remove->setProperty("variant", QStringLiteral("icon"));
    // Children take over their parent's cursor, so without this the button would show the chip's
    // open hand.
    remove->setCursor(Qt::ArrowCursor);
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(_block.id); });
    row->addWidget(remove);
}
