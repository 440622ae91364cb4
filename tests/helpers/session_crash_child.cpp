// A real session in its own process, for the crash test: it resumes the live
// session of the given database (or locks in a new one) and then lets simulated
// seconds pass quickly, each a real tick with its heartbeats, until it is killed.
#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/focus_session.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(QByteArray(argv[2]).toLongLong()));
    Store store(clock);
    store.open(QString::fromLocal8Bit(argv[1]));
    store.closeDanglingSessions();
    Settings settings(store);
    FocusSession session({.store = store, .settings = settings, .clock = clock});
    if (const auto row = store.liveSession()) {
        session.resume(*row);
    } else {
        session.begin(std::nullopt, 240, {QStringLiteral("survive")}, QStringLiteral("Crash course"), QString());
        session.lockIn();
    }
    session.dispose();  // the fast timer below stands in for the one-second ticker
    QTimer fast;
    QObject::connect(&fast, &QTimer::timeout, [&] {
        clock.advanceSecs(1);
        session.tick();
    });
    fast.start(2);
    return QCoreApplication::exec();
}
