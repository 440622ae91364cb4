#include "features/widgets/work_item_list.h"

#include "features/widgets/work_item_tile.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

QString subtitleOf(const TextMap& subtitles, const QString& id)
{
    for (const auto& [key, text] : subtitles)
        if (key == id)
            return text;
    return {};
}

} // namespace

WorkItemList::WorkItemList(RemoveAction onRemove, QWidget* parent)
    : QScrollArea(parent), _onRemove(std::move(onRemove)), _column(new QWidget)
{
    setObjectName(QStringLiteral("workItemList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column->setObjectName(QStringLiteral("workItemColumn"));
    _column->setAutoFillBackground(false);
    _layout = new QVBoxLayout(_column);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addStretch(1);
    setWidget(_column);
    viewport()->setAutoFillBackground(false);
}

void WorkItemList::showItems(const QList<WorkItem>& items, const TextMap& subtitles)
{
    // The guard hands out the same list until it publishes a new one.
    if (items.isSharedWith(_lastItems) && subtitles == _lastSubtitles)
        return;
    _lastItems = items;
    _lastSubtitles = subtitles;

    std::vector<WorkItem> wanted(items.begin(), items.end());
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const WorkItem& a, const WorkItem& b) { return int(a.kind()) < int(b.kind()); });

    std::vector<WorkItemTile*> order;
    order.reserve(wanted.size());
    QHash<QString, WorkItemTile*> byId;
    for (const WorkItem& item : wanted) {
        if (byId.contains(item.id()))
            continue;
        const QString subtitle = subtitleOf(subtitles, item.id());
        WorkItemTile* tile = _byId.take(item.id());
        if (!tile) {
            std::function<void()> remove;
            if (_onRemove)
                remove = [this, item] { _onRemove(item); };
            tile = new WorkItemTile(item, subtitle, remove, _column);
            ++_tilesMade;
        } else {
            if (tile->title() != item.title())
                tile->setItem(item);
            if (tile->subtitle() != subtitle)
                tile->setSubtitle(subtitle);
        }
        byId.insert(item.id(), tile);
        order.push_back(tile);
    }
    // What is left was taken off the list. The tile may be the one whose
    // button is being pressed right now, so it goes once that has returned.
    for (WorkItemTile* gone : std::as_const(_byId)) {
        _layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    if (order != _order) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (_layout->indexOf(order[i]) != int(i)) {
                _layout->removeWidget(order[i]);
                _layout->insertWidget(int(i), order[i]);
            }
            order[i]->show();
        }
    }
    _byId = std::move(byId);
    _order = std::move(order);
}
