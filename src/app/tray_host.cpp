#include "app/tray_host.h"

#include "features/widgets/clock_text.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayHost::TrayHost(QObject* parent) : NativeHost(parent), _menu(std::make_unique<QMenu>())
{
    _menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = _menu->addAction(QStringLiteral("Open Quorvel"));
    open->setObjectName(QStringLiteral("trayOpen"));
    connect(open, &QAction::triggered, this, &NativeHost::openRequested);
    _weeks = _menu->addAction(QStringLiteral("Your weeks"));
    _weeks->setObjectName(QStringLiteral("trayWeeks"));
    connect(_weeks, &QAction::triggered, this, &NativeHost::weeksRequested);
    QAction* exit = _menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("trayExit"));
    connect(exit, &QAction::triggered, this, &NativeHost::exitRequested);
    // Offered only during a session: in the menu while one is locked.
    _pause = new QAction(QStringLiteral("Pause"), this);
    _pause->setObjectName(QStringLiteral("trayPause"));
    connect(_pause, &QAction::triggered, this, &NativeHost::pauseRequested);
    _endEarly = new QAction(QStringLiteral("End early"), this);
    _endEarly->setObjectName(QStringLiteral("trayEndEarly"));
    connect(_endEarly, &QAction::triggered, this, &NativeHost::endEarlyRequested);
    _toolTip = QStringLiteral("Quorvel");
    // The icon is there from the start, so "Exit" is always within reach.
    ensureIcon();
}

void TrayHost::showSession(const std::optional<HostSession>& session)
{
    const bool inMenu = _menu->actions().contains(_pause);
    if (session && !inMenu) {
        _menu->insertAction(_weeks, _pause);
        _menu->insertAction(_weeks, _endEarly);
    } else if (!session && inMenu) {
        _menu->removeAction(_pause);
        _menu->removeAction(_endEarly);
    }
    QString tip = QStringLiteral("Quorvel");
    if (session) {
        _pause->setText(session->paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        tip = (session->paused ? QStringLiteral("Quorvel — paused, %1 left") : QStringLiteral("Quorvel — %1 left"))
                  .arg(clockText(session->left));
    }
    if (tip == _toolTip)
        return;
    _toolTip = tip;
    if (_icon)
        _icon->setToolTip(tip);
}

// Defined here because the unique_ptr needs the complete QMenu type to delete it, and the header
// only declares it.
TrayHost::~TrayHost() = default;

bool TrayHost::ensureIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!_icon) {
        _icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/agent_art.png")), this);
        _icon->setObjectName(QStringLiteral("trayIcon"));
        _icon->setToolTip(_toolTip);
        _icon->setContextMenu(_menu.get());
        connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit openRequested();
        });
    }
    _icon->show();
    return _icon->isVisible();
}
