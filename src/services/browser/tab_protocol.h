#pragma once

#include "services/browser/browser_tab.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// What the paired add-on and the program say to each other: the add-on sends
// "hello" (its browser's name) and "tabs" (the whole tab list, each replacing
// the last: per tab its window, whether it is its window's shown tab, and the
// other sites it loads frames from); the program sends "close" and "notice" for one tab. A message
// that cannot be read is logged and changes nothing.
class TabProtocol {
public:
    // Frames longer than this (in UTF-16 code units) are dropped unread.
    static constexpr qsizetype maxMessageChars = 4'194'304;
    static constexpr int noticeSeconds = 6;

    // Reads one text frame from the add-on; true when the tabs or the
    // browser's name changed.
    bool read(const QString& text);
    const QList<BrowserTab>& tabs() const { return _tabs; }
    const QString& browser() const { return _browser; }
    void forgetTabs() { _tabs.clear(); }
    void forgetBrowser() { _browser.clear(); }

    static QString closeMessage(qint64 tabId);
    static QString noticeMessage(qint64 tabId, const QString& text);

private:
    bool _onHello(const nlohmann::ordered_json& message);
    bool _onTabs(const nlohmann::ordered_json& message);

    QList<BrowserTab> _tabs;
    QString _browser;
};
