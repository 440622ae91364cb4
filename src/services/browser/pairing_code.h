#pragma once

#include <QString>

// The secret the user pastes into the browser add-on: 8 decimal digits, each
// drawn independently and evenly from the system's secure random source.
QString newPairingCode();
