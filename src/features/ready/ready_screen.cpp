#include "features/ready/ready_screen.h"

#include "features/agent/agent_view.h"
#include "features/ready/browser_notes.h"
#include "features/dialogs/session_dialogs.h"
#include "features/screen_services.h"
#include "features/theme/app_theme.h"
#include "features/widgets/byline.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/keyed_name.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/phone_key_card.h"
#include "features/widgets/plain_scroll.h"
#include "features/widgets/reading_order.h"
#include "features/widgets/work_item_list.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The most height the rows get, in pixels; beyond it they scroll inside the box, so a long list
// cannot squeeze the rest of the page.
constexpr int notOnListMaxHeight = 110;

QLabel* textLabel(const QString& text, const char* name, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    AppTheme::setTextStyle(label, style);
    return label;
}

} // namespace

ReadyScreen::ReadyScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent),
      _session(context.services.focusSession()),
      _guard(context.services.workspaceGuard()),
      _memory(context.services.agentMemory()),
      _notOnListColumn(new QWidget),
      _notOnListRows(new QVBoxLayout(_notOnListColumn))
{
    setObjectName(QStringLiteral("readyScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 16, 24, 12);
    page->setSpacing(10);
    _buildHeader(page, context);
    _buildList(page);
    _buildNotOnList(page);
    _buildNotes(page, context);
    _buildActions(page);
    _connectServices();
    _refresh();
}

void ReadyScreen::_buildHeader(QVBoxLayout* page, const ScreenContext& context)
{
    const AgentState state = readAgent(_session, _memory);
    _agent = new AgentSpeaking(state.mood, state.headline, state.detail, 120, this);
    _agent->setObjectName(QStringLiteral("readyAgent"));
    _agent->figure()->setClock(context.services.clock());
    page->addWidget(_agent, 0, Qt::AlignHCenter);

    _minutes = textLabel(QString(), "plannedMinutes", TextStyle::titleMedium, this);
    _minutes->setAlignment(Qt::AlignCenter);
    page->addWidget(_minutes);
}

void ReadyScreen::_buildList(QVBoxLayout* page)
{
    _nothingYet = textLabel(QStringLiteral("Nothing open yet."), "nothingOpenYet", TextStyle::bodyMedium, this);
    _nothingYet->setAlignment(Qt::AlignCenter);
    _nothingYet->setProperty("tone", QStringLiteral("secondary"));
    _nothingYet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    page->addWidget(_nothingYet, 1);
    _list = new WorkItemList([this](const WorkItem& item) { _guard.drop(item); }, this);
    _list->setObjectName(QStringLiteral("allowedList"));
    page->addWidget(_list, 1);
}

void ReadyScreen::_buildNotOnList(QVBoxLayout* page)
{
    _notOnListBox = new QFrame(this);
    _notOnListBox->setObjectName(QStringLiteral("notOnListBox"));
    _notOnListBox->setProperty("surface", QStringLiteral("warning"));
    auto* box = new QVBoxLayout(_notOnListBox);
    box->setContentsMargins(14, 10, 14, 8);
    box->setSpacing(2);
    box->addWidget(textLabel(QStringLiteral("Not going on the list"), "notOnListHeading", TextStyle::titleSmall,
                             _notOnListBox));
    auto* explanation = textLabel(
        QStringLiteral("These close when you lock in, unless you can say why they are the work."),
        "notOnListExplanation", TextStyle::bodySmall, _notOnListBox);
    explanation->setWordWrap(true);
    explanation->setProperty("tone", QStringLiteral("secondary"));
    box->addWidget(explanation);
    _notOnListScroll = new QScrollArea(_notOnListBox);
    _notOnListScroll->setObjectName(QStringLiteral("notOnList"));
    setUpPlainScroll(*_notOnListScroll);
    auto* rows = static_cast<QVBoxLayout*>(_notOnListColumn->layout());
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addStretch(1);
    _notOnListScroll->setWidget(_notOnListColumn);
    _notOnListScroll->viewport()->setAutoFillBackground(false);
    box->addWidget(_notOnListScroll);
    page->addWidget(_notOnListBox);
}

void ReadyScreen::_buildNotes(QVBoxLayout* page, const ScreenContext& context)
{
    auto* passes = textLabel(QStringLiteral("Everything above is yours for the session. Anything else needs an unlock — "
                                            "you get 2, 10 minutes each."),
                             "passesNote", TextStyle::bodySmall, this);
    passes->setWordWrap(true);
    passes->setAlignment(Qt::AlignCenter);
    passes->setProperty("tone", QStringLiteral("secondary"));
    page->addWidget(passes);
    page->addWidget(new BrowserNotes(_guard, context.services.extensionLink(), this));

    page->addWidget(new PhoneKeyCard(context.services.phoneLink(), [this] { return _session.minutes(); }, this));
}

void ReadyScreen::_buildActions(QVBoxLayout* page)
{
    _lockInRefused = textLabel(QString(), "cannotLockIn", TextStyle::bodyMedium, this);
    _lockInRefused->setWordWrap(true);
    _lockInRefused->setAlignment(Qt::AlignCenter);
    QPalette refusedColours = _lockInRefused->palette();
    refusedColours.setColor(QPalette::WindowText, AppTheme::current().colors().error);
    _lockInRefused->setPalette(refusedColours);
    _lockInRefused->hide();
    page->addWidget(_lockInRefused);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(back->text());
    back->setProperty("variant", QStringLiteral("text"));
    connect(back, &QPushButton::clicked, this, [this] { _session.cancel(); });
    actions->addWidget(back);
    const ThemeColors& colors = AppTheme::current().colors();
    auto* lockIn = new QPushButton(QStringLiteral("Lock it in"), this);
    lockIn->setObjectName(QStringLiteral("lockIn"));
    lockIn->setAccessibleName(lockIn->text());
    lockIn->setIcon(lineIcon(LineIcon::lock, colors.onPrimary, 18));
    lockIn->setIconSize(QSize(18, 18));
    connect(lockIn, &QPushButton::clicked, this, [this] { _session.lockIn(); });
    actions->addWidget(lockIn, 1);
    // The keyboard starts on the screen's own action, never on a control
    // that goes online.
    lockIn->setFocus(Qt::OtherFocusReason);
    page->addLayout(actions);

    page->addWidget(new Byline(this));
}

void ReadyScreen::_connectServices()
{
    connect(&_session, &FocusSession::changed, this, &ReadyScreen::_refresh);
    connect(&_guard, &WorkspaceGuard::changed, this, &ReadyScreen::_refresh);
}

void ReadyScreen::_refresh()
{
    const AgentState state = readAgent(_session, _memory);
    _agent->say(state.mood, state.headline, state.detail);

    const QString minutes = QString::number(_session.minutes()) + QStringLiteral(" min");
    if (_minutes->text() != minutes) {
        _minutes->setText(minutes);
        _minutes->setAccessibleName(minutes);
    }

    const QList<WorkItem>& allowed = _guard.allowedItems();
    _nothingYet->setVisible(allowed.isEmpty());
    _list->setVisible(!allowed.isEmpty());
    _list->showItems(allowed);

    _showNotOnList(_guard.notOnListItems());
    _showLockInRefusal();
}

void ReadyScreen::_showLockInRefusal()
{
    const QString& refusal = _session.lockInRefusal();
    if (_lockInRefused->text() != refusal) {
        _lockInRefused->setText(refusal);
        _lockInRefused->setAccessibleName(refusal);
    }
    _lockInRefused->setVisible(!refusal.isEmpty() && _session.phase() == FocusPhase::gettingReady);
}

QWidget* ReadyScreen::_notOnListRow(const WorkItem& item)
{
    auto* row = new QWidget(_notOnListColumn);
    row->setObjectName(keyedName(QLatin1String("notOnListRow"), item.id()));
    row->setProperty("itemId", item.id());
    row->setAccessibleName(item.title());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new ElidedLabel(item.title(), 1, row);
    title->setObjectName(keyedName(QLatin1String("notOnListTitle"), item.id()));
    AppTheme::setTextStyle(title, TextStyle::bodyMedium);
    layout->addWidget(title, 1);
    auto* argue = new QPushButton(QStringLiteral("It is the work"), row);
    argue->setObjectName(keyedName(QLatin1String("itIsTheWork"), item.id()));
    // The visible words are the same in each row, so the accessible name adds the title: an item
    // called "Notes" reads "Notes is the work".
    argue->setAccessibleName(item.title() + QStringLiteral(" is the work"));
    argue->setProperty("variant", QStringLiteral("text"));
    // The button holds its own copy of the item, so the row does not depend on the list it was
    // made from.
    connect(argue, &QPushButton::clicked, this, [this, item] { _argue(item); });
    layout->addWidget(argue);
    return row;
}

// Two checks keep the rows from being touched needlessly, the cheaper one first. Sharing is a test
// of the storage, not of the items: it holds while the guard still publishes the very list shown
// last, and a fresh list with equal items goes on to the comparison by id.
void ReadyScreen::_showNotOnList(const QList<WorkItem>& items)
{
    _notOnListBox->setVisible(!items.isEmpty());
    if (items.isSharedWith(_notOnListShown))
        return;
    // This copy costs little, as QList shares its storage, and the sharing test depends on it:
    // while it is held, a change to the guard's list has to move to new storage, so it cannot pass
    // for the old one.
    _notOnListShown = items;

    QStringList ids;
    for (const WorkItem& item : items)
        ids << item.id();
    // The function receives an index into the items and borrows them by reference, so it is usable
    // only during this call. When sync returns false, the height and the tab order stay as they
    // are.
    if (!_notOnListRows.sync(ids, [&](qsizetype i) { return _notOnListRow(items[i]); }))
        return;
    // The column has no margins or spacing, so the sum of the rows is its full height. Three rows
    // of 32 give 96 and fit; four give 128 and are held to 110, with the rest reached by
    // scrolling.
    int height = 0;
    for (QWidget* row : _notOnListRows.rows())
        height += row->sizeHint().height();
    _notOnListScroll->setFixedHeight(std::min(notOnListMaxHeight, height));
    // Qt's default tab order follows creation, which would put new rows after the buttons further
    // down the page, so the order is set again for the whole window.
    orderTabsAsRead(window());
}

// The reason comes back through a callback that may run after this call has returned, so it
// carries a guarded pointer to the screen and a copy of the item. A missing reason leaves the
// guard untouched; one that is present is passed on as it is.
void ReadyScreen::_argue(const WorkItem& item)
{
    QPointer<ReadyScreen> self(this);
    askWhyItIsTheWork(this, item.title(), [self, item](std::optional<QString> reason) {
        // A screen that went away took its question with it.
        if (!self || !reason)
            return;
        self->_guard.justify(item, *reason);
    });
}
