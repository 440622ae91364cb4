#pragma once

#include <QUrl>

// Opens an address (or a folder, as a file URL) in the default application.
// A refusal becomes the console line "Could not open " + the address; nothing
// is shown to the user.
void openExternalLink(const QUrl& address);
