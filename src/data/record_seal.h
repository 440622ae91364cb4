#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Chained digests over what Quorvel writes down: each seal is a digest of the
// seal before it and the text it closes, so editing, adding or removing an
// entry in the middle breaks every seal from there on. There is no secret in
// it: it shows quiet edits, it does not stop someone who recomputes the chain
// on purpose.
namespace record_seal {

// The line that closes an entry in a journal: "  seal " and 16 hex digits.
inline constexpr auto linePrefix = "  seal ";

QByteArray next(const QByteArray& previous, const QByteArray& text);

// The seal line for `text` appended to a journal whose content is `before`.
QByteArray lineFor(const QByteArray& before, const QByteArray& text);

// Where a journal's chain first does not hold: the first line of the entry
// whose seal is wrong, or of what was added after the last seal. None when
// every seal holds, and for a journal written before there were seals.
std::optional<QString> firstBreakIn(const QByteArray& content);

} // namespace record_seal
