// libFuzzer target for what reaches the add-on link from outside: request
// heads (any local program may connect) and WebSocket text frames. The first
// byte picks which; the rest is the input. Built with clang as a real fuzzer
// (build_fuzzer.sh), and with the normal compiler to replay the corpus.
#include "core/log.h"
#include "support/extension_link_probe.h"

#include <cstddef>
#include <cstdint>

namespace {

ExtensionLink& fuzzedLink()
{
    static const ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    static ExtensionLink link(QStringLiteral("12345678"), ExtensionLink::defaultPort, clock);
    return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const LogSink quiet = setLogSink([](const QString&) {});
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    ExtensionLink& link = fuzzedLink();

    if (data[0] % 2 == 0) {
        const std::optional<qsizetype> length = requestHeadLength(input);
        const std::optional<RequestHead> head = parseRequestHead(length ? input.first(*length) : input);
        if (head)
            ExtensionLinkProbe::request(link, *head);
    } else {
        ExtensionLinkProbe::message(link, QString::fromUtf8(input));
    }
    return 0;
}
