#pragma once

#include <functional>

// Runs the event loop until the predicate holds or the time runs out; true
// when it held. Tests only: the program itself never spins a nested loop.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);
