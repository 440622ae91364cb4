#pragma once

#include <functional>

// Runs one of the host's callbacks, named `name` for the log. A callback
// that throws has given no useful answer: the throw is logged and the guard
// goes on, so no fault of the host ends a session. False when it threw.
bool callHost(const char* name, const std::function<void()>& call);
