#pragma once

#include "features/screen_context.h"
#include "features/widgets/keyed_rows.h"
#include "services/workspace/work_item.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <vector>

class AgentMemory;
class AgentSpeaking;
class FocusSession;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class WorkItemList;
class WorkspaceGuard;

// Between setting up and locking in: the session's list growing as the user
// opens what the work needs, what will not go on it, the phone key, and
// "Lock it in". It follows the session and the guard's published lists.
class ReadyScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReadyScreen(const ScreenContext& context, QWidget* parent = nullptr);

    WorkItemList* allowedList() const { return _list; }

private:
    // Nubbo and the session's length.
    void _buildHeader(QVBoxLayout* page, const ScreenContext& context);
    void _buildList(QVBoxLayout* page);
    void _buildNotOnList(QVBoxLayout* page);
    // The word on unlocks and the phone's key.
    void _buildNotes(QVBoxLayout* page, const ScreenContext& context);
    void _buildActions(QVBoxLayout* page);
    void _connectServices();
    void _refresh();
    void _showNotOnList(const QList<WorkItem>& items);
    QWidget* _notOnListRow(const WorkItem& item);
    void _argue(const WorkItem& item);
    // Why "Lock it in" did not lock in, above the button; hidden while there is none.
    void _showLockInRefusal();

    FocusSession& _session;
    WorkspaceGuard& _guard;
    AgentMemory& _memory;

    AgentSpeaking* _agent;
    QLabel* _minutes;
    QLabel* _nothingYet;
    WorkItemList* _list;
    QFrame* _notOnListBox;
    QScrollArea* _notOnListScroll;
    QWidget* _notOnListColumn;
    KeyedRows _notOnListRows;
    QList<WorkItem> _notOnListShown;
    QLabel* _lockInRefused = nullptr;
};
