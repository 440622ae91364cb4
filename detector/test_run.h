#pragma once

#include "test_hooks.h"

#include <optional>
#include <string>

// Settings that only a test run may give, through the environment: outside a
// test run (QUORVEL_TEST=true) they are ignored, and a detector built for
// users has no such setting at all: it takes no input but the camera.
#if QUORVEL_TEST_HOOKS
std::optional<std::string> testSetting(const char* name);
#else
inline std::optional<std::string> testSetting(const char*)
{
    return std::nullopt;
}
#endif
