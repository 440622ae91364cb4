/*
 * Splits an address by cutting views of its text from left to right. PageAddress::parse takes the
 * scheme, then the authority after "//", and cuts what remains into path and query. The host is
 * decoded and checked at once, while path and query stay as written until pathSegments and
 * queryValue split and then decode them. leadingScheme and looksLikeHostPort can both accept one
 * address: "localhost:3000/app" also yields the scheme "localhost", and parse does not ask
 * looksLikeHostPort.
 */
#include "services/workspace/work_item_address.h"

#include <QUrl>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Spaces, controls and the characters that no spelling of a host contains.
bool isForbiddenInHost(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'%':
    case u'<':
    case u'>':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
    case 0x7f:
        return true;
    default:
        return c.unicode() <= 0x20;
    }
}

// Where the authority ends: at the path, the query or the fragment.
qsizetype authorityEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'/' || text[i] == u'?' || text[i] == u'#')
            return i;
    return text.size();
}

QString decoded(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// Takes the port off the end of an authority's host part; false when what
// follows the host is not a port.
bool splitPort(QStringView hostPort, QStringView& host)
{
    QStringView port;
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return false;
        // For "[::1]:80", close is 4, so the host is the three characters "::1" and ":80" is left
        // for the port.
        host = hostPort.sliced(1, close - 1);
        const QStringView after = hostPort.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return false;
        port = after.isEmpty() ? after : after.sliced(1);
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails the digit check
        // below: "::1" leaves ":1" as its port.
        const qsizetype colon = hostPort.indexOf(u':');
        host = colon < 0 ? hostPort : hostPort.first(colon);
        port = colon < 0 ? QStringView() : hostPort.sliced(colon + 1);
    }
    for (QChar c : port)
        if (!isAsciiDigit(c))
            return false;
    // Five digits at most keep toInt within range; an empty port, as in "host:", passes, while
    // 65536 does not.
    return port.size() < 6 && (port.isEmpty() || port.toInt() <= 65535);
}

}  // namespace

QStringView leadingScheme(QStringView address)
{
    if (address.isEmpty() || !isAsciiLetter(address.front()))
        return {};
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == u':')
            return address.first(i);
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'.' && c != u'-')
            return {};
    }
    return {};
}

bool looksLikeHostPort(QStringView address)
{
    qsizetype i = 0;
    while (i < address.size() &&
           (isAsciiLetter(address[i]) || isAsciiDigit(address[i]) || address[i] == u'.' || address[i] == u'-'))
        ++i;
    if (i == 0 || i == address.size() || address[i] != u':')
        return false;
    const qsizetype portStart = ++i;
    while (i < address.size() && isAsciiDigit(address[i]))
        ++i;
    // At least one digit is required, which keeps "mailto:ana" out; the port's range is not
    // checked here.
    return i > portStart && (i == address.size() || address[i] == u'/');
}

std::optional<PageAddress> PageAddress::parse(QStringView address)
{
    PageAddress parts;
    QStringView rest = address;

    // Without a scheme of its own the address is all path, and so has no host.
    if (const QStringView scheme = leadingScheme(rest); !scheme.isEmpty()) {
        parts.scheme = scheme.toString().toLower();
        rest = rest.sliced(scheme.size() + 1);
    }

    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.sliced(2);
        const qsizetype end = authorityEnd(rest);
        const QStringView authority = rest.first(end);
        rest = rest.sliced(end);
        QStringView host;
        // Anything up to the last "@" is dropped; without one the index is -1 and the whole
        // authority is kept.
        if (!splitPort(authority.sliced(authority.lastIndexOf(u'@') + 1), host))
            return std::nullopt;
        // Decoding comes before the check, so "%20" is refused as the space it stands for.
        parts.host = decoded(host).toLower();
        for (QChar c : parts.host)
            if (isForbiddenInHost(c))
                return std::nullopt;
    }

    // The fragment goes first, because a "?" after the "#" belongs to the fragment and starts no
    // query.
    const qsizetype fragment = rest.indexOf(u'#');
    if (fragment >= 0)
        rest = rest.first(fragment);
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        parts.query = rest.sliced(question + 1).toString();
        rest = rest.first(question);
    }
    parts.path = rest.toString();
    return parts;
}

QStringList PageAddress::pathSegments() const
{
    QStringView rest(path);
    if (rest.startsWith(u'/'))
        rest = rest.sliced(1);
    if (rest.isEmpty())
        return {};
    QStringList segments;
    // Splitting before decoding keeps "a%2Fb" one segment, "a/b"; "/x//y/" gives "x", "", "y" and
    // "".
    for (QStringView segment : rest.split(u'/'))
        segments.append(decoded(segment));
    return segments;
}

std::optional<QString> PageAddress::queryValue(QStringView name) const
{
    for (QStringView pair : QStringView(query).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView key = equals < 0 ? pair : pair.first(equals);
        // Only the first "=" separates, so "a=b=c" has the value "b=c"; a bare "a" is found with
        // an empty value.
        const QStringView value = equals < 0 ? QStringView() : pair.sliced(equals + 1);
        // "+" becomes a space before decoding, so an encoded "%2B" survives as a real plus sign.
        if (decoded(key.toString().replace(u'+', u' ')) == name)
            return decoded(value.toString().replace(u'+', u' '));
    }
    return std::nullopt;
}
