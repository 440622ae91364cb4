#pragma once

#include "app/app_values.h"
#include "app/screen_context.h"
#include "app/service_container.h"
#include "browser/link_peers.h"
#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"
#include "services/workspace/workspace_guard.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FocusSession;
class WorkspaceGuard;

// The real services on a temporary store and a hand-moved clock, as the
// screens meet them, with a real add-on client on the loopback link to bring
// tabs in. The desktop is left out: the guard sees no windows.
class ScreensWorld {
public:
    ScreensWorld();
    ~ScreensWorld();
    ScreensWorld(const ScreensWorld&) = delete;
    ScreensWorld& operator=(const ScreensWorld&) = delete;

    FocusSession& session();
    WorkspaceGuard& guard();
    const ScreenContext& context() const { return _context; }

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

    ManualClock clock;

private:
    TempFolder _folder;
    LogCapture _log;
    Store _store;
    Journal _journal;
    AppValues _values;
    ServiceContainer _services;
    ScreenContext _context;
    std::unique_ptr<AddonPeer> _addon;
    std::vector<Tab> _tabs;
};

// The child of `screen` with this object name; a failure when there is none.
template <typename T = QWidget> T* child(QWidget& screen, const char* name)
{
    T* found = screen.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The widget at `size`, laid out and rendered as it would be on screen.
QImage render(QWidget& widget, QSize size);
