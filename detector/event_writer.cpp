#include "event_writer.h"

#include <nlohmann/json.hpp>

namespace {

void writeLine(std::ostream& out, const nlohmann::ordered_json& object)
{
    // Paths in messages need not be UTF-8; a bad byte must not cost the line.
    out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n' << std::flush;
}

}  // namespace

void EventWriter::event(std::string_view name)
{
    writeLine(_out, {{"event", name}});
}

void EventWriter::error(std::string_view message)
{
    writeLine(_out, {{"event", "ERROR"}, {"msg", message}});
}
