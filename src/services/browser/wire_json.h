#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// What travels over the add-on link is JSON text, read and written as
// nlohmann::ordered_json so what the program sends keeps its key order.
//
// The reader takes more than strict JSON, as the link always has. A page can
// put an unpaired UTF-16 surrogate in its title, which the add-on's
// JSON.stringify sends as "\ud800": a strict reader would refuse the whole tab
// list for it. Unpaired surrogates become U+FFFD. Inside strings the reader
// also takes raw control characters and needless escapes ("\x" is "x");
// numbers may leave out the digits before or after the point (".5", "1.").
// It refuses numbers that overflow or that round a non-zero value to zero, and
// nesting deeper than `maxWireJsonDepth` arrays and objects.

inline constexpr int maxWireJsonDepth = 1024;

// The value of the text, or nothing with `error` set to why and where (a byte
// offset into the UTF-8 text) it could not be read. The error never quotes
// the text: a frame may carry the pairing code.
std::optional<nlohmann::ordered_json> readWireJson(const QString& text, QString* error = nullptr);

// The text to send: compact, invalid UTF-8 replaced rather than thrown over.
QString wireJsonText(const nlohmann::ordered_json& message);
