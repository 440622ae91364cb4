#pragma once

#include <QString>

// Has the desktop start the program at the user's next login, so that a
// logout, a restart or a power cut during a locked session comes back into
// it. Linux: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/quorvel.desktop);
// Windows: a "Quorvel" value under the user's Run key. Failures are one
// console line each and change nothing else.
void startAtLogin(const QString& program);
void stopStartingAtLogin();
// The entry is there (someone may have removed it while a session was locked).
bool startsAtLogin();
