#include "features/schedule/timeline_painter.h"

#include "features/schedule/schedule_icons.h"
#include "features/schedule/timeline_geometry.h"
#include "features/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal cardPadding = 8;
constexpr qreal iconSize = 16;

void paintSlots(QPainter& painter, const TimelineScene& scene, qreal width, const ThemeColors& colors)
{
    const QFont font = AppTheme::font(TextStyle::labelSmall);
    painter.setFont(font);
    const int count = timeline::slotCount(scene.firstSlot);
    for (int i = 0; i < count; ++i) {
        const int minute = scene.firstSlot + i * timeline::slotMinutes;
        // The first slot may be a half hour: from 630 the first line is faint and the next, 660,
        // is strong.
        const bool onTheHour = minute % 60 == 0;
        const qreal y = i * timeline::slotHeight;
        painter.fillRect(QRectF(0, y, width, 1), AppTheme::faded(colors.outline, onTheHour ? 0.5 : 0.2));
        painter.setPen(AppTheme::faded(colors.secondaryText, onTheHour ? 1.0 : 0.5));
        // Labels end 10 units short of the card column, at 42 of 52.
        painter.drawText(QRectF(0, y + 3, timeline::labelWidth - 10, 16), Qt::AlignRight | Qt::AlignTop,
                         timeline::clockOfMinute(minute));
    }
}

void paintPreview(QPainter& painter, const TimelineScene& scene, qreal width, const ThemeColors& colors)
{
    if (!scene.preview)
        return;
    const DropPreview& preview = *scene.preview;
    const QRectF box = timeline::previewRect(preview.minute, preview.minutes, scene.firstSlot, width);
    // paintSlots leaves the pen set for its labels, which would otherwise outline the preview.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::faded(preview.fits ? colors.primary : colors.error, 0.18));
    painter.drawRoundedRect(box, timeline::cornerRadius, timeline::cornerRadius);
}

} // namespace

QString placedCardText(const PlanBlock& block)
{
    // A block without a start reads as "00:00".
    return timeline::clockOfMinute(block.start.value_or(0)) + QStringLiteral("  ") + block.title;
}

void paintPlacedCard(QPainter& painter, const QRectF& rect, const PlanBlock& block, const ThemeColors& colors,
                     qreal backgroundOpacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = block.done ? colors.surfaceHighest : colors.primaryContainer;
    const QColor ink = block.done ? colors.onSurfaceVariant : colors.onPrimaryContainer;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::faded(fill, backgroundOpacity));
    painter.drawRoundedRect(rect, timeline::cornerRadius, timeline::cornerRadius);
    // Keeps the icon and text from spilling out of a card that is too small for them.
    painter.setClipRect(rect);

    // One row, centred on the card but never lower than a full slot's middle,
    // so long cards read like short ones.
    const qreal rowHeight = std::min(rect.height(), timeline::slotHeight - timeline::cardGap);
    const QRectF row(rect.left() + cardPadding, rect.top(), rect.width() - 2 * cardPadding, rowHeight);
    // The icon shrinks only when the row is lower than 18, keeping one unit free above and below.
    const qreal icon = std::min(iconSize, row.height() - 2);
    paintScheduleIcon(painter, block.done ? ScheduleIcon::checkCircle : ScheduleIcon::dragHandle,
                      QRectF(row.left(), row.center().y() - icon / 2, icon, icon), ink);

    QFont font = AppTheme::font(TextStyle::labelMedium);
    const QString minutes = QString::number(block.minutes) + QStringLiteral("m");
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetricsF minutesMetrics(font);
    // The minutes are measured and drawn first, so that a long title is shortened rather than the
    // duration.
    const qreal minutesWidth = minutesMetrics.horizontalAdvance(minutes);
    painter.drawText(QRectF(row.right() - minutesWidth, row.top(), minutesWidth, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter, minutes);

    // Set only now, so a finished block has its title struck through but not its minutes.
    font.setStrikeOut(block.done);
    painter.setFont(font);
    const qreal textLeft = row.left() + icon + 6;
    // On a card 200 wide the row is 184; with a 16 icon and minutes 30 wide, the title gets 184 -
    // 16 - 6 - 30 - 8 = 124.
    const QRectF textBox(textLeft, row.top(), row.right() - minutesWidth - 8 - textLeft, row.height());
    const QString text = QFontMetricsF(font).elidedText(placedCardText(block), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void paintTimeline(QPainter& painter, const TimelineScene& scene, qreal width, const ThemeColors& colors)
{
    painter.save();
    paintSlots(painter, scene, width, colors);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPreview(painter, scene, width, colors);
    for (const PlanBlock& block : scene.scheduled) {
        // Blocks that are over or not placed have no rectangle and are skipped. An empty ghostId
        // equals no id, so without a drag each card gets its full fill.
        if (const std::optional<QRectF> rect = timeline::cardRect(block, scene.firstSlot, width))
            paintPlacedCard(painter, *rect, block, colors, block.id == scene.ghostId ? 0.35 : 1.0);
    }
    // With first slot 600 and minute 612 the line lies at 12 / 30 * 44 = 17.6. It starts at 46, a
    // little left of the cards.
    painter.fillRect(QRectF(timeline::nowLineX, timeline::yOf(scene.nowMinute, scene.firstSlot), width - timeline::nowLineX,
                            timeline::nowLineHeight),
                     colors.error);
    painter.restore();
}
