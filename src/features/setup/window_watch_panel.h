#pragma once

#include "services/monitor/window_tracker_gnome.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Where the desktop hides some programs' windows from the guard: what it
// hides, and on GNOME how far the window watch is set up, with the one button
// that sets it up. Hides itself once every window is guarded.
class WindowWatchPanel : public QFrame {
    Q_OBJECT
public:
    using SetUp = std::function<void(std::function<void(GnomeWatchSetUp)>)>;

    WindowWatchPanel(const QString& unwatchedWindows, std::optional<GnomeWatchState> windowWatch, SetUp setUp,
                     QWidget* parent);

private:
    void _show(const GnomeWatchSetUp& setUp);
    void _setUp();

    SetUp _setUpWatch;
    QLabel* _text = nullptr;
    QPushButton* _setUpButton = nullptr;
};
