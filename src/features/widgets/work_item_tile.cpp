#include "features/widgets/work_item_tile.h"

#include "features/theme/app_theme.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/keyed_name.h"
#include "features/widgets/line_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// With no default case, a compiler can warn when a new kind is not handled; the return after the
// switch covers values outside the enumeration.
LineIcon iconFor(ItemKind kind)
{
    switch (kind) {
    case ItemKind::app: return LineIcon::monitor;
    case ItemKind::site: return LineIcon::globe;
    case ItemKind::video: return LineIcon::playCircle;
    }
    return LineIcon::globe;
}

} // namespace

WorkItemTile::WorkItemTile(const WorkItem& item, const QString& subtitle, std::function<void()> onRemove,
                           QWidget* parent)
    : QWidget(parent), _item(item)
{
    setObjectName(keyedName(QLatin1String("workItemTile"), item.id()));
    setProperty("itemId", item.id());
    // The icons are drawn here with the colours of the current theme; setItem and setSubtitle do
    // not draw them again.
    const ThemeColors& colors = AppTheme::current().colors();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setObjectName(keyedName(QLatin1String("itemIcon"), item.id()));
    icon->setPixmap(lineIconPixmap(iconFor(item.kind()), colors.secondaryText, 20));
    icon->setAccessibleName(itemKindName(item.kind()));
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    _title = new ElidedLabel(QString(), 1, this);
    _title->setObjectName(keyedName(QLatin1String("itemTitle"), item.id()));
    AppTheme::setTextStyle(_title, TextStyle::bodyMedium);
    _subtitle = new ElidedLabel(QString(), 1, this);
    _subtitle->setObjectName(keyedName(QLatin1String("itemSubtitle"), item.id()));
    _subtitle->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(_subtitle, TextStyle::bodySmall);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    // The texts take all the spare width, which keeps the button at the right edge.
    row->addLayout(texts, 1);

    // Without an action no button is made, which is why setItem checks _remove before naming it.
    if (onRemove) {
        _remove = new QToolButton(this);
        _remove->setObjectName(keyedName(QLatin1String("removeItem"), item.id()));
        _remove->setIcon(lineIcon(LineIcon::close, colors.secondaryText, 16));
        _remove->setIconSize(QSize(16, 16));
        _remove->setAutoRaise(true);
        _remove->setCursor(Qt::PointingHandCursor);
        _remove->setToolTip(QStringLiteral("Not part of this work"));
        // The connection owns the action from here on; the parameter must not be used after the
        // move.
        connect(_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        row->addWidget(_remove, 0, Qt::AlignVCenter);
    }

    // Has to come after the button is made, or the button would miss its accessible name.
    setItem(item);
    setSubtitle(subtitle);
}

// Updates the stored item, the title and the accessible names only. The icon, object names and
// itemId property stay as constructed, so the new item should have the same id and kind.
void WorkItemTile::setItem(const WorkItem& item)
{
    _item = item;
    _title->showText(item.title());
    setAccessibleName(item.title());
    if (_remove)
        _remove->setAccessibleName(item.title() + QStringLiteral(" is not part of this work"));
}

// A blank subtitle such as "  " is stored as empty and its label hidden, so it takes no height and
// the title is centred on its own.
void WorkItemTile::setSubtitle(const QString& subtitle)
{
    const bool shown = !subtitle.trimmed().isEmpty();
    _subtitle->showText(shown ? subtitle : QString());
    _subtitle->setVisible(shown);
}

QString WorkItemTile::title() const
{
    return _title->text();
}

QString WorkItemTile::subtitle() const
{
    return _subtitle->text();
}
