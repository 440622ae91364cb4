#pragma once

#include "services/workspace/workspace_guard.h"
#include "support/find_child.h"
#include "support/link_peers.h"
#include "support/log_capture.h"
#include "support/screen_world.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FocusSession;
class WorkspaceGuard;

// A fresh profile (real services on a temporary store, a hand-moved clock) as
// the session screens meet it, with a real add-on client on the loopback link to bring
// tabs in. The desktop is left out: the guard sees no windows.
class ScreensWorld {
public:
    ScreensWorld();
    ~ScreensWorld();
    ScreensWorld(const ScreensWorld&) = delete;
    ScreensWorld& operator=(const ScreensWorld&) = delete;

    FocusSession& session();
    WorkspaceGuard& guard();
    const ScreenContext& context() const { return _world.context; }

    void beginSession(int minutes = 50, const QString& what = QStringLiteral("Organic chemistry"));
    void lockIn(int minutes = 50, const QString& what = QStringLiteral("Organic chemistry"));
    // Seconds pass on the clock, the session ticking once for each.
    void passSeconds(int seconds);

    // The add-on joins as Chrome and reports these tabs (id, url, title).
    struct Tab {
        qint64 id;
        QString url;
        QString title;
    };
    void showTabs(const std::vector<Tab>& tabs);
    // The guard looks once, answering any question it asks with `answer`.
    void guardLooks(const std::optional<PermissionAnswer>& answer = std::nullopt);
    // A 10-minute pass on a tab that is not on the list, granted now.
    void grantPassOn(qint64 tabId, const QString& url, const QString& title);

private:
    LogCapture _log;
    ScreenWorld _world;
    std::unique_ptr<AddonPeer> _addon;
    std::vector<Tab> _tabs;

public:
    ManualClock& clock;
};

// The widget at `size`, laid out and rendered as it would be on screen.
QImage render(QWidget& widget, QSize size);
