#pragma once

#include <QString>

#include <optional>

// The secret the user pastes into the browser add-on: 8 decimal digits, each
// drawn independently and evenly from the system's secure random source.
QString newPairingCode();

// Compares a code given by a peer with the expected one. The time taken does
// not depend on where they differ, so timing tells a guesser nothing; a missing
// code or one of another length never matches.
bool sameCode(const std::optional<QString>& given, const QString& expected);
