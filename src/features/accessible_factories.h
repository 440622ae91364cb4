#pragma once

// Installs the accessible interfaces of the program's own controls (the
// session-length dial, the day bars of "Your weeks"). Call before the first
// widget exists: the platform's accessibility bridge keeps the interface it
// was first given for a widget, and a widget made before its factory would
// read as a plain pane with no value for as long as it lives.
void installAccessibleFactories();
