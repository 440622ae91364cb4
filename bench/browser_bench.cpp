// Budgets of the add-on link: a "tabs" message of 1,000 tabs is handled in
// under 5 ms; an oversized frame is dropped without the program's memory
// growing by more than 32 MB.
#include "core/log.h"
#include "services/browser/pairing_proof.h"
#include "support/extension_link_probe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

namespace {

QString tabsMessage(int count, int variant)
{
    QJsonArray tabs;
    for (int i = 0; i < count; ++i) {
        tabs.append(QJsonObject{
            {QStringLiteral("id"), 1000 + i},
            {QStringLiteral("url"),
             QStringLiteral("https://docs.example.org/guide/chapter-%1/section-%2?view=full#part-%3")
                 .arg(i)
                 .arg(variant)
                 .arg(i % 7)},
            {QStringLiteral("title"), QStringLiteral("Chapter %1, section %2 — Study guide").arg(i).arg(variant)},
            {QStringLiteral("active"), i == 0},
            {QStringLiteral("audible"), false},
        });
    }
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("tabs"), tabs}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void BM_TabsMessageOf1000Tabs(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const QString&) {});
    ExtensionLink link(QStringLiteral("12345678"), 0);
    // Two lists that differ, so every message really replaces the list.
    const QString messages[] = {tabsMessage(1000, 1), tabsMessage(1000, 2)};
    int next = 0;
    for (auto _ : state) {
        ExtensionLinkProbe::message(link, messages[next]);
        next = 1 - next;
    }
    state.counters["message_kB"] = double(messages[0].toUtf8().size()) / 1024.0;
    if (link.tabs().size() != 1000)
        state.SkipWithError("the tabs were not read");
    setLogSink(previous);
}
BENCHMARK(BM_TabsMessageOf1000Tabs)->Unit(benchmark::kMillisecond);

// Resident and peak memory of this process, in bytes.
qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Forgets the peak so far: the next peak read covers only what follows.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A client frame header (FIN, text, masked with a zero key) for a payload of
// the given length; the payload then goes out unchanged.
QByteArray textFrameHeader(quint64 length)
{
    QByteArray header;
    header.append(char(0x81));
    header.append(char(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
        header.append(char((length >> shift) & 0xff));
    header.append(4, '\0');
    return header;
}

// A whole client text frame (masked with a zero key) for a payload of
// 126 bytes to 64 kB.
QByteArray shortTextFrame(const QByteArray& payload)
{
    QByteArray frame;
    frame.append(char(0x81));
    frame.append(char(0x80 | 126));
    frame.append(char((payload.size() >> 8) & 0xff));
    frame.append(char(payload.size() & 0xff));
    frame.append(4, '\0');
    return frame + payload;
}

// The JSON text of the first short server frame in what has arrived after
// `from`, or nothing while it is incomplete.
std::optional<QJsonObject> serverFrame(const QByteArray& data, qsizetype from)
{
    if (data.size() < from + 2)
        return std::nullopt;
    const int length = data.at(from + 1) & 0x7f;
    if (length >= 126 || data.size() < from + 2 + length)
        return std::nullopt;
    return QJsonDocument::fromJson(data.mid(from + 2, length)).object();
}

// Pairs a raw client with the link as the add-on does: the upgrade, the
// link's challenge, the answer, the link's proof.
bool pairRawClient(QTcpSocket& client, const ExtensionLink& link, const QString& code)
{
    client.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(link.port()) +
                 "\r\nOrigin: chrome-extension://bench\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray data;
    std::optional<QJsonObject> challenge;
    qsizetype headEnd = -1;
    spinUntil(
        [&] {
            data += client.readAll();
            headEnd = data.indexOf("\r\n\r\n");
            return headEnd >= 0 && (challenge = serverFrame(data, headEnd + 4)).has_value();
        },
        5000);
    if (!data.startsWith("HTTP/1.1 101") || !challenge)
        return false;
    const QString programChallenge = challenge->value(QStringLiteral("challenge")).toString();
    const QString own = newChallenge();
    const QJsonObject answer{{QStringLiteral("type"), QStringLiteral("answer")},
                             {QStringLiteral("challenge"), own},
                             {QStringLiteral("proof"), addonProof(code, programChallenge, own)}};
    client.write(shortTextFrame(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    return spinUntil([&] { return link.connected(); }, 5000);
}

// Streams one text frame of `length` ASCII bytes to a connected link in small
// pieces, so only the server side can hold it all; stops early if the server
// hangs up. Returns the peak memory growth in bytes.
qint64 sendOversizedFrame(quint64 length, bool& stillConnected, benchmark::State& state)
{
    const LogSink previous = setLogSink([](const QString&) {});
    ExtensionLink link(QStringLiteral("12345678"), 0);
    link.start();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, link.port());
    spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000);
    if (!pairRawClient(client, link, QStringLiteral("12345678"))) {
        state.SkipWithError("no WebSocket");
        setLogSink(previous);
        return -1;
    }
    ExtensionLinkProbe::message(link, tabsMessage(3, 0));

    const QByteArray piece(64 * 1024, 'x');
    const qint64 before = statusField("VmRSS:");
    resetPeak();
    client.write(textFrameHeader(length));
    quint64 sent = 0;
    spinUntil(
        [&] {
            while (sent < length && client.bytesToWrite() < 512 * 1024 &&
                   client.state() == QAbstractSocket::ConnectedState) {
                const quint64 size = std::min<quint64>(piece.size(), length - sent);
                client.write(piece.constData(), qint64(size));
                sent += size;
            }
            return client.state() != QAbstractSocket::ConnectedState || (sent == length && client.bytesToWrite() == 0);
        },
        60000);
    // Let the server read and drop what arrived.
    spinUntil([] { return false; }, 500);
    const qint64 growth = statusField("VmHWM:") - before;
    stillConnected = link.connected();
    if (link.tabs().size() != 3 && stillConnected)
        state.SkipWithError("the tab list changed");
    setLogSink(previous);
    return growth;
}

void BM_OversizedFrameMemory(benchmark::State& state)
{
    const auto length = quint64(state.range(0));
    qint64 growth = 0;
    bool stillConnected = false;
    for (auto _ : state)
        growth = sendOversizedFrame(length, stillConnected, state);
    state.counters["frame_MB"] = double(length) / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = double(growth) / (1024.0 * 1024.0);
    state.counters["link_kept"] = stillConnected ? 1 : 0;
    if (growth > 32LL * 1024 * 1024)  // the budget
        state.SkipWithError("memory grew by more than 32 MB");
}
// Just over the character limit (read, then dropped), the largest frame the
// socket still buffers, and one far beyond it (refused unread).
BENCHMARK(BM_OversizedFrameMemory)
    ->Arg(ExtensionLink::maxMessageChars + 1)
    ->Arg(ExtensionLink::maxFrameBytes)
    ->Arg(256 * 1024 * 1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
