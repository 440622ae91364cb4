#include "app/taskbar_entry.h"

// Windows gives a tool window no taskbar button, and the card is one.
void setShownInTaskbar(QWidget&, bool) {}
