#include "features/widgets/work_item_tile.h"

#include "core/theme/app_theme.h"
#include "features/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

ItemKindIcon::ItemKindIcon(ItemKind kind, int side, QWidget* parent) : QWidget(parent), _kind(kind)
{
    setFixedSize(side, side);
    setAccessibleName(itemKindName(kind));
}

void ItemKindIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = width();
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(QPen(AppTheme::current().colors().secondaryText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (_kind) {
    case ItemKind::app:
        painter.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        painter.drawLine(QPointF(12, 16), QPointF(12, 20));
        painter.drawLine(QPointF(8, 20), QPointF(16, 20));
        break;
    case ItemKind::site:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawEllipse(QPointF(12, 12), 4, 9);
        painter.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case ItemKind::video: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath play;
        play.moveTo(10, 8.5);
        play.lineTo(15.5, 12);
        play.lineTo(10, 15.5);
        play.closeSubpath();
        painter.drawPath(play);
        break;
    }
    }
}

WorkItemTile::WorkItemTile(const WorkItem& item, const QString& subtitle, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), _item(item), _subtitle(new ElidedLabel(QString(), 1, this))
{
    setObjectName(QStringLiteral("tile:") + item.id());
    setAccessibleName(item.title());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 4, 6);
    row->setSpacing(12);
    row->addWidget(new ItemKindIcon(item.kind(), 22, this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new ElidedLabel(item.title(), 1, this);
    title->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(title);
    _subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    _subtitle->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(_subtitle, TextStyle::bodySmall);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    setSubtitle(subtitle);

    if (remove) {
        auto* button = new QPushButton(QStringLiteral("✕"), this);
        button->setObjectName(QStringLiteral("removeItem"));
        button->setAccessibleName(QStringLiteral("Not part of this work"));
        button->setToolTip(QStringLiteral("Not part of this work"));
        button->setProperty("variant", QStringLiteral("text"));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [remove] { remove(); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void WorkItemTile::setSubtitle(const QString& subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.trimmed().isEmpty());
}
