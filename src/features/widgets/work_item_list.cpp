/*
 * Keeps a scrolling column of tiles in step with a list of work items. showItems returns early
 * when nothing changed; otherwise it sorts the items by kind and passes their ids to _rows, along
 * with one callback that makes a tile and one that updates a kept tile. Afterwards it refreshes
 * _tiles from the resulting rows and, if sync reports a move, the window's tab order.
 */
#include "features/widgets/work_item_list.h"

#include "features/widgets/reading_order.h"
#include "features/widgets/work_item_tile.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// Searches from the front, so the first of several equal keys wins; an id without an entry gives
// an empty subtitle.
QString subtitleOf(const TextMap& subtitles, const QString& id)
{
    for (const auto& [key, text] : subtitles)
        if (key == id)
            return text;
    return {};
}

} // namespace

// _column has to be declared before _rows in the class, because _rows is built with a layout
// installed on _column.
WorkItemList::WorkItemList(RemoveAction onRemove, QWidget* parent)
    : QScrollArea(parent), _onRemove(std::move(onRemove)), _column(new QWidget), _rows(new QVBoxLayout(_column))
{
    setObjectName(QStringLiteral("workItemList"));
    // Tab goes to the rows' buttons, which scroll themselves into view; the
    // list itself is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column->setObjectName(QStringLiteral("workItemColumn"));
    auto* layout = static_cast<QVBoxLayout*>(_column->layout());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    setWidget(_column);
    viewport()->setAutoFillBackground(false);
}

void WorkItemList::showItems(const QList<WorkItem>& items, const TextMap& subtitles)
{
    // The guard hands out the same list until it publishes a new one.
    if (items.isSharedWith(_lastItems) && subtitles == _lastSubtitles)
        return;
    // Holding a copy keeps the list's storage alive, so a later list cannot turn up at the same
    // address and be mistaken for this one.
    _lastItems = items;
    _lastSubtitles = subtitles;

    std::vector<WorkItem> wanted(items.begin(), items.end());
    // The sort is stable so that items of one kind keep their published order.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const WorkItem& a, const WorkItem& b) { return int(a.kind()) < int(b.kind()); });
    QStringList ids;
    ids.reserve(qsizetype(wanted.size()));
    for (const WorkItem& item : wanted)
        ids << item.id();

    const bool moved = _rows.sync(
        ids,
        [&](qsizetype i) -> QWidget* {
            const WorkItem& item = wanted[size_t(i)];
            // Left empty when there is no remove action, which makes the tile leave out its
            // button. The item is captured by value, since wanted is gone by the time of a click.
            std::function<void()> remove;
            if (_onRemove)
                remove = [this, item] { _onRemove(item); };
            ++_tilesMade;
            return new WorkItemTile(item, subtitleOf(subtitles, item.id()), remove, _column);
        },
        [&](QWidget* row, qsizetype i) {
            auto* tile = static_cast<WorkItemTile*>(row);
            const WorkItem& item = wanted[size_t(i)];
            if (tile->title() != item.title())
                tile->setItem(item);
            const QString subtitle = subtitleOf(subtitles, item.id());
            if (tile->subtitle() != subtitle)
                tile->setSubtitle(subtitle);
        });
    _tiles.clear();
    for (QWidget* row : _rows.rows())
        _tiles.push_back(static_cast<WorkItemTile*>(row));
    if (moved)
        orderTabsAsRead(window());
}
