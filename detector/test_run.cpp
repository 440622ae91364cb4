/*
 * Reads the environment anew on each call; a variable set to nothing counts the same as one not
 * set.
 */
#include "test_run.h"

#include <cstdlib>
#include <string_view>

#if QUORVEL_TEST_HOOKS
std::optional<std::string> testSetting(const char* name)
{
    const char* marker = std::getenv("QUORVEL_TEST");
    if (!marker || std::string_view(marker) != "true")
        return std::nullopt;
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}
#endif
