#pragma once

#include <QString>
#include <QtGlobal>

// One browser tab as the add-on reports it.
struct BrowserTab {
    qint64 id = 0;
    QString url;
    QString title;
    bool active = false;

    friend bool operator==(const BrowserTab&, const BrowserTab&) = default;
};
