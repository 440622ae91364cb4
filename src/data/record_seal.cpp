#include "data/record_seal.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cstring>

namespace record_seal {

namespace {

const QRegularExpression sealLine(QStringLiteral("^  seal ([0-9a-f]{16})$"));

struct Seal {
    qsizetype start; // where its line begins
    qsizetype end;   // just after its line
    QByteArray value;
};

// The first line of an entry as a reader finds it: not a file's header, not
// a day's heading, not blank.
QString firstLineOf(const QByteArray& chunk)
{
    for (const QByteArray& line : chunk.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(u'#') || text.startsWith(QStringLiteral("──")))
            continue;
        return text.size() > 70 ? text.left(69) + QStringLiteral("…") : text;
    }
    return QStringLiteral("the end of the file");
}

std::vector<Seal> sealsIn(const QByteArray& content)
{
    std::vector<Seal> seals;
    qsizetype from = 0;
    while (from < content.size()) {
        qsizetype end = content.indexOf('\n', from);
        end = end < 0 ? content.size() : end + 1;
        const QRegularExpressionMatch match =
            sealLine.match(QString::fromLatin1(content.mid(from, end - from)).chopped(content.at(end - 1) == '\n' ? 1 : 0));
        if (match.hasMatch())
            seals.push_back({from, end, match.captured(1).toLatin1()});
        from = end;
    }
    return seals;
}

} // namespace

QByteArray next(const QByteArray& previous, const QByteArray& text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous);
    hash.addData("\n");
    hash.addData(text);
    return hash.result().toHex().left(16);
}

QByteArray lineFor(const QByteArray& before, const QByteArray& text)
{
    const std::vector<Seal> seals = sealsIn(before);
    const QByteArray previous = seals.empty() ? QByteArray() : seals.back().value;
    const QByteArray unsealed = seals.empty() ? before : before.mid(seals.back().end);
    return linePrefix + next(previous, unsealed + text) + '\n';
}

std::optional<QString> firstBreakIn(const QByteArray& content)
{
    const std::vector<Seal> seals = sealsIn(content);
    QByteArray previous;
    qsizetype chunkStart = 0;
    for (const Seal& seal : seals) {
        const QByteArray chunk = content.mid(chunkStart, seal.start - chunkStart);
        if (next(previous, chunk) != seal.value)
            return firstLineOf(chunk);
        previous = seal.value;
        chunkStart = seal.end;
    }
    if (!seals.empty() && !content.mid(chunkStart).trimmed().isEmpty())
        return firstLineOf(content.mid(chunkStart));
    return std::nullopt;
}

} // namespace record_seal
