#include "services/browser/request_head.h"

#include <QList>

namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");
const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

// RFC 9110 token characters: what a method or a header name may be made of.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible ASCII only: a request target carries no spaces or control bytes.
bool isTarget(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c <= ' ' || c == '\x7f')
            return false;
    }
    return true;
}

bool hasControlBytes(QByteArrayView text)
{
    for (char c : text) {
        if ((c >= 0 && c < ' ' && c != '\t') || c == '\x7f')
            return true;
    }
    return false;
}

// True when the comma-separated list holds the token, compared case-blind.
bool listHas(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The field of a header that may appear only once; none for other headers.
std::optional<QString>* singleHeader(RequestHead& head, const QByteArray& lowerName)
{
    if (lowerName == "host")
        return &head.host;
    if (lowerName == "origin")
        return &head.origin;
    if (lowerName == "sec-fetch-site")
        return &head.fetchSite;
    if (lowerName == "sec-fetch-mode")
        return &head.fetchMode;
    return nullptr;
}

}  // namespace

std::optional<qsizetype> requestHeadLength(QByteArrayView received)
{
    const qsizetype end = received.indexOf(headEnd);
    if (end < 0)
        return std::nullopt;
    return end + headEnd.size();
}

std::optional<RequestHead> parseRequestHead(QByteArrayView head)
{
    if (!head.endsWith(headEnd) || head.size() > maxRequestHeadBytes)
        return std::nullopt;
    const QList<QByteArray> lines = head.chopped(headEnd.size()).toByteArray().split('\n');

    // Every line must end in CR LF; a bare LF or CR inside a line is refused,
    // so two readers can never disagree about where a header starts.
    QList<QByteArrayView> fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return std::nullopt;
            line.chop(1);
        }
        if (line.contains('\r'))
            return std::nullopt;
        fields.append(line);
    }

    const QList<QByteArray> requestLine = fields.first().toByteArray().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !isTarget(requestLine[1]) ||
        (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0"))
        return std::nullopt;

    RequestHead result;
    QByteArray upgradeList;
    QByteArray connectionList;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QByteArrayView field = fields[i];
        const qsizetype colon = field.indexOf(':');
        if (colon <= 0 || !isToken(field.first(colon)))
            return std::nullopt;  // also refuses folded lines, which start with a space
        const QByteArray name = field.first(colon).toByteArray().toLower();
        const QByteArray value = field.sliced(colon + 1).toByteArray().trimmed();
        if (hasControlBytes(value))
            return std::nullopt;
        if (std::optional<QString>* slot = singleHeader(result, name)) {
            if (*slot)
                return std::nullopt;  // a second one could name another peer
            *slot = QString::fromLatin1(value);
        } else if (name == "upgrade") {
            upgradeList += ',' + value;
        } else if (name == "connection") {
            connectionList += ',' + value;
        }
    }
    result.upgrade = listHas(upgradeList, "websocket") && listHas(connectionList, "upgrade");
    return result;
}
