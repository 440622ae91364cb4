#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The parts of a browser tab's address that decide its work item. Read the
// way a generic URI reader splits an address (scheme, authority, path, query,
// fragment), and lenient about host names: a tab may show hosts that a strict
// name check refuses ("example.com..", "-a-.example"), and those must still
// become the item of their host.
struct PageAddress {
    QString scheme;  // lowercased; empty when the address has none
    QString host;   // lowercased and percent-decoded; brackets of an IP literal removed
    QString path;   // as written
    QString query;  // as written, without the "?"

    // Nothing when the address cannot be read: a malformed port, an unclosed
    // IP literal, or a host with spaces or characters that never occur in
    // one. An address without a scheme is all path.
    static std::optional<PageAddress> parse(QStringView address);

    // Decoded path segments: the leading "/" dropped, empty segments kept,
    // none at all for an empty path.
    QStringList pathSegments() const;
    // Decoded value of the first query parameter of that name ("+" reads as
    // a space), or nothing when there is none.
    std::optional<QString> queryValue(QStringView name) const;
};

// The scheme that begins an address ("mailto" of "mailto:ana@example.com"):
// a letter, then letters, digits, "+", "." or "-", then ":". Empty when the
// address does not begin with one.
QStringView leadingScheme(QStringView address);

// "localhost:3000/app": a host of letters, digits, dots and dashes, a colon,
// a port, then a slash or the end. Such an address has no scheme of its own.
bool looksLikeHostPort(QStringView address);
