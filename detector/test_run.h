#pragma once

#include <optional>
#include <string>

// Settings that only a test run may give, through the environment: outside a
// test run (QUORVEL_TEST=true) they are ignored and the detector takes no input
// but the camera.
std::optional<std::string> testSetting(const char* name);
