#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One browser tab as the add-on reports it.
struct BrowserTab {
    qint64 id = 0;
    QString url;
    QString title;
    // The tab shown in its window.
    bool active = false;
    // The browser's own window the tab is in; 0 when the add-on did not say.
    qint64 windowId = 0;
    // Addresses of the other sites the page loads frames from, each once.
    QStringList frames = {};

    friend bool operator==(const BrowserTab&, const BrowserTab&) = default;
};
