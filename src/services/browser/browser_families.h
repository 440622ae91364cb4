#pragma once

#include <QHash>
#include <QString>

// Which of the add-on's builds runs in a browser; none for a browser it
// cannot be added to.
enum class AddonBuild { none, chromium, gecko };

// What the program knows of one browser family, whichever of its programs runs.
struct BrowserFamily {
    // The name the list shows for it ("Chrome", "Firefox").
    QString name;
    // What the browser puts after a tab's title in its window's title; empty
    // when that is not known.
    QString titleSuffix;
    // What sets the tab's title off from the rest of the window's title.
    QString titleSeparator;
    // Its windows are known for what they are when the add-on does not speak
    // for them: no other browser passes itself off as one of this family.
    bool definite = false;
    AddonBuild addon = AddonBuild::chromium;
};

// Every browser program the guard knows, by its process name (lowercased,
// without ".exe"), to its family. A program is a browser exactly when its
// process name is a key here.
const QHash<QString, const BrowserFamily*>& browserProcesses();
// The family of a program; none when the program is no browser.
const BrowserFamily* browserFamilyOf(const QString& process);
// The name a program is known by here: its file name, lowercased, without ".exe".
QString processNameOf(const QString& programPath);

// Whether an add-on whose hello names `addonBrowser` speaks for the windows
// of this family.
bool addonSpeaksFor(const QString& addonBrowser, const BrowserFamily& family);

// Whether a browser window's title is the one the browser gives a window
// whose active tab has this title.
bool isTitleOfTab(const BrowserFamily& family, const QString& windowTitle, const QString& tabTitle);
