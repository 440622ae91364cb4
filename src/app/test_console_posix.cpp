/*
 * Listens to standard input from the event loop, so no thread is needed, and passes complete lines
 * to _run.
 */
#include "app/test_console.h"

#include <QSocketNotifier>

#include <unistd.h>

TestConsole::TestConsole(NativeHost& host, QObject* parent) : QObject(parent), _host(host)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    // Keeps an unfinished line between reads: "pau" followed by "se\n" runs "pause" once.
    auto pending = std::make_shared<QByteArray>();
    connect(input, &QSocketNotifier::activated, this, [this, input, pending] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // The end of the input, or none at all: stop listening.
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(chunk, got);
        // One read may bring several lines, so every complete one is run and removed; the rest
        // waits.
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            _run(QString::fromUtf8(pending->left(end)).trimmed());
            pending->remove(0, end + 1);
        }
    });
}
