#pragma once

class QCoreApplication;

// Return and Enter press the button that holds the keyboard, as Space does:
// Qt's own buttons answer Return only as a dialog's default, and a keyboard
// user tabbing to "Next" expects it to go. A text field keeps its own Return.
// Installed once for the whole program; later calls change nothing.
void letReturnPressFocusedButtons(QCoreApplication& app);
