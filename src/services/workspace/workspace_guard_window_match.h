#pragma once

#include "services/browser/browser_families.h"
#include "services/browser/browser_tab.h"
#include "services/monitor/window_tracker.h"

#include <QList>
#include <QSet>

#include <functional>
#include <vector>

// The family the add-on speaks for a window in; none when it does not speak
// for that window's program.
using CoveredFamily = std::function<const BrowserFamily*(const WindowInfo&)>;

// The browser windows the add-on's own windows explain. A browser window is
// explained by a window the add-on reports whose shown tab gives it its
// title; each reported window explains as many windows as it is, so a window
// of a profile the add-on cannot see that copies a tab's title leaves one of
// the look-alikes unexplained, and as neither can be told from the other,
// both are. A window without a title shows nothing to judge.
QSet<WindowHandle> windowsExplainedByTabs(const std::vector<const WindowInfo*>& windows, const QList<BrowserTab>& tabs,
                                          const CoveredFamily& coveredFamily);
