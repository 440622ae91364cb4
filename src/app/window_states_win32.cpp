#include "app/window_states.h"

// Windows gives a tool window no taskbar button, the card is one, and the
// stays-on-top flag is applied by the toolkit.
void applyWindowStates(QWidget&, bool) {}
