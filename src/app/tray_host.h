#pragma once

#include "app/native_host.h"

#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The host as this desktop gives it: a tray icon with Nubbo on it and the
// menu "Open Quorvel" / "Your weeks" / "Exit"; during a locked session the
// tooltip gives the time left and the menu adds "Pause" (or "Resume") and
// "End early". Without a tray there is no icon and ensureIcon answers false.
// It grabs no system-wide keys: the in-window shortcuts serve while the
// program has focus.
class TrayHost : public NativeHost {
    Q_OBJECT
public:
    explicit TrayHost(QObject* parent = nullptr);
    ~TrayHost() override;

    bool ensureIcon() override;
    void setShortcutsEnabled(bool) override {}
    void showSession(const std::optional<HostSession>& session) override;

    // Null until a tray has been found.
    QSystemTrayIcon* icon() const { return _icon; }
    QMenu* menu() const { return _menu.get(); }
    QString toolTip() const { return _toolTip; }

private:
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon = nullptr;
    QAction* _pause = nullptr;
    QAction* _endEarly = nullptr;
    QAction* _weeks = nullptr;
    QString _toolTip;
};
