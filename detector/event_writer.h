#pragma once

#include <ostream>
#include <string_view>

// The detector's only output: one compact JSON object per line, flushed at
// once, so the reader sees each event as it happens.
class EventWriter {
public:
    explicit EventWriter(std::ostream& out) : _out(out) {}

    void event(std::string_view name);
    // An ERROR with a message for the user; its first line is what they see.
    void error(std::string_view message);

private:
    std::ostream& _out;
};
