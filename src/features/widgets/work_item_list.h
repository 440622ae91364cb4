#pragma once

#include "features/widgets/keyed_rows.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QHash>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <vector>

class QVBoxLayout;
class WorkItemTile;

// A scrolling column of work item tiles, grouped apps, sites, videos. It
// follows a published list by difference: tiles of items that stay are kept
// and only updated where a title or subtitle changed, so a list read every
// second is never rebuilt.
class WorkItemList : public QScrollArea {
    Q_OBJECT
public:
    using RemoveAction = std::function<void(const WorkItem&)>;

    // With a remove action every tile gets its close button.
    explicit WorkItemList(RemoveAction onRemove = {}, QWidget* parent = nullptr);

    // `subtitles` maps item ids to the line under the title.
    void showItems(const QList<WorkItem>& items, const TextMap& subtitles = {});
    // The tiles in the order they are shown.
    const std::vector<WorkItemTile*>& tiles() const { return _tiles; }
    // How many tiles were made since the list was created (a rebuild would show here).
    int tilesMade() const { return _tilesMade; }

private:
    RemoveAction _onRemove;
    QWidget* _column;
    KeyedRows _rows;
    std::vector<WorkItemTile*> _tiles;
    QList<WorkItem> _lastItems;
    TextMap _lastSubtitles;
    int _tilesMade = 0;
};
