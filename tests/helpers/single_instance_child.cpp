// Claims a data folder the way the program does at start, says what happened
// on standard output, and (when first) stays until its standard input closes.
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#ifdef Q_OS_WIN
#include <thread>
#else
#include <unistd.h>
#endif

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    switch (instance.claim(800)) {
    case SingleInstance::Claim::another: say("another"); return 0;
    case SingleInstance::Claim::failed: say("failed"); return 1;
    case SingleInstance::Claim::first: say("first"); break;
    }
    QObject::connect(&instance, &SingleInstance::showRequested, [] { say("show"); });
#ifdef Q_OS_WIN
    // Windows' event loop cannot watch a pipe: a thread of this helper waits
    // for the end of its input instead.
    std::thread([] {
        char byte;
        while (std::fread(&byte, 1, 1, stdin) == 1) {
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }).detach();
#else
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
#endif
    return QCoreApplication::exec();
}
