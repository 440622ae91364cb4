#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Fixed rules for judging what the guard sees. Letters and digits here are
// always the ASCII ones; texts are compared after lowercasing.

// Hosts of sites that are known distractions, by service.
const QStringList& distractingHosts();
// Process names (lowercased, without ".exe") of known distracting programs.
const QSet<QString>& distractingApps();

struct TitleDistraction {
    QString keyword;
    QString displayName;
};
// Names a window title can carry, in the order that decides which is reported.
const std::vector<TitleDistraction>& titleDistractions();

// Texts in a window title that mark a private browser window.
const QStringList& privateMarkers();
// Words that never carry meaning on their own here.
const QSet<QString>& stopWords();

// The host itself, or any subdomain, of a distracting site; or a web proxy's
// dashed form of YouTube or Reddit.
bool isDistractingHost(const QString& host);
// Exact match of the process name (an app key, or its part before "~").
bool isDistractingApp(const QString& processName);
// The display name of the first distraction (in table order) whose keyword's
// first occurrence in the title stands as a word of its own.
std::optional<QString> distractionInTitle(const QString& title);
bool isPrivateWindow(const QString& title);
// Lowercased words of at least four letters or digits, stop words left out.
QSet<QString> meaningfulWords(const QString& text);
// At least eight real words (two letters in a row), six of them different.
bool reasonIsGoodEnough(const QString& reason);
