#include "services/workspace/workspace_guard_window_match.h"

#include <QHash>

namespace {

// The shown tab of each window the add-on reports, by the browser's window id.
QHash<qint64, const BrowserTab*> shownTabs(const QList<BrowserTab>& tabs)
{
    QHash<qint64, const BrowserTab*> shown;
    for (const BrowserTab& tab : tabs)
        if (tab.active)
            shown.insert(tab.windowId, &tab);
    return shown;
}

}  // namespace

QSet<WindowHandle> windowsExplainedByTabs(const std::vector<const WindowInfo*>& windows, const QList<BrowserTab>& tabs,
                                          const CoveredFamily& coveredFamily)
{
    const QHash<qint64, const BrowserTab*> shown = shownTabs(tabs);
    QSet<WindowHandle> explained;
    // Each covered window with the reported windows whose shown tab it could be.
    QHash<WindowHandle, QSet<qint64>> matches;
    for (const WindowInfo* window : windows) {
        const BrowserFamily* family = coveredFamily(*window);
        if (!family)
            continue;
        if (window->title.isEmpty()) {
            explained.insert(window->handle);
            continue;
        }
        QSet<qint64>& mine = matches[window->handle];
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (isTitleOfTab(*family, window->title, (*it)->title))
                mine.insert(it.key());
    }
    for (auto it = matches.cbegin(); it != matches.cend(); ++it) {
        if (it->isEmpty())
            continue;
        qsizetype rivals = 0;
        for (const QSet<qint64>& other : matches)
            rivals += other.intersects(*it) ? 1 : 0;
        if (rivals <= it->size())
            explained.insert(it.key());
    }
    return explained;
}
