#pragma once

#include <QObject>

// The program's side of the desktop shell around it: the tray icon with its
// menu and the session shortcuts. Calls may throw std::exception for a host
// error; the caller turns that into a console line.
class NativeHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes sure the tray icon exists; true when it does.
    virtual bool ensureIcon() = 0;
    // The program only ever switches the shortcuts off, when a session ends.
    virtual void setShortcutsEnabled(bool enabled) = 0;

signals:
    // "Exit" in the tray menu.
    void exitRequested();
    // "Open Quorvel" in the tray menu, or a click on the icon.
    void openRequested();
    // "Your weeks" in the tray menu.
    void weeksRequested();
    // The finish line and pause shortcuts, when the host has its own.
    void objectivesRequested();
    void pauseRequested();
};
