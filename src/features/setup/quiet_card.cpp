#include "features/setup/quiet_card.h"

#include "data/settings.h"
#include "features/setup/note_label.h"
#include "features/widgets/switch_row.h"
#include "features/widgets/toggle_switch.h"
#include "services/notifications/notification_quiet.h"

#include <QLabel>
#include <QVBoxLayout>

QuietCard::QuietCard(Settings& settings, NotificationQuiet& quiet, QWidget* parent) : QFrame(parent), _quiet(quiet)
{
    setObjectName(QStringLiteral("quietCard"));
    setProperty("surface", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    _switch = switchRow(column, QStringLiteral("Quiet other notifications while locked"),
                        QStringLiteral("Chat and mail banners wait until the session ends"), "quietSwitch", this);
    _switch->setChecked(settings.quietNotifications());
    _cannot = noteLabel(QString::fromLatin1(cannotText), this);
    _cannot->setObjectName(QStringLiteral("quietCannotNote"));
    column->addWidget(_cannot);
    _showReach();

    connect(_switch, &ToggleSwitch::toggled, this, [&settings](bool on) { settings.setQuietNotifications(on); });
    connect(&_quiet, &NotificationQuiet::changed, this, &QuietCard::_showReach);
}

void QuietCard::_showReach()
{
    // A switch that could do nothing gives way to the line that says so.
    const bool cannot = _quiet.reach() == NotificationQuiet::Reach::notQuietable;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setVisible(child == _cannot ? cannot : !cannot);
}
