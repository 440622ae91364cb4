/*
 * Builds the tray menu once and connects its entries to the host's signals, then puts the icon up
 * as soon as a tray is available. The menu exists even without a tray, so its actions can be
 * triggered either way.
 */
#include "app/tray_host.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayHost::TrayHost(QObject* parent) : NativeHost(parent), _menu(std::make_unique<QMenu>())
{
    _menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = _menu->addAction(QStringLiteral("Open Quorvel"));
    open->setObjectName(QStringLiteral("trayOpen"));
    connect(open, &QAction::triggered, this, &NativeHost::openRequested);
    QAction* weeks = _menu->addAction(QStringLiteral("Your weeks"));
    weeks->setObjectName(QStringLiteral("trayWeeks"));
    connect(weeks, &QAction::triggered, this, &NativeHost::weeksRequested);
    QAction* exit = _menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("trayExit"));
    connect(exit, &QAction::triggered, this, &NativeHost::exitRequested);
    // The icon is there from the start, so "Exit" is always within reach.
    ensureIcon();
}

// Defined here because the unique_ptr needs the complete QMenu type to delete it, and the header
// only declares it.
TrayHost::~TrayHost() = default;

// Can be called repeatedly: a tray that appears late gets its icon then, and an existing icon is
// only shown again.
bool TrayHost::ensureIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!_icon) {
        _icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/agent_art.png")), this);
        _icon->setObjectName(QStringLiteral("trayIcon"));
        _icon->setToolTip(QStringLiteral("Quorvel"));
        // The icon does not take ownership of the menu; _menu keeps it.
        _icon->setContextMenu(_menu.get());
        connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit openRequested();
        });
    }
    _icon->show();
    return _icon->isVisible();
}
