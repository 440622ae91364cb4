#include "app/main_window.h"
#include "app/quorvel_app.h"
#include "app/service_container.h"
#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The pictures and sounds live in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const Clock& clock = SystemClock::instance();

    // A store that cannot open or migrate is not caught: the program does not start.
    Store store(clock);
    store.open(QDir(dataFolder).filePath(QStringLiteral("quorvel.db")));
    store.closeDanglingSessions();

    MainWindow window;
    // Desktop notifications need no set-up here: each one names "Quorvel" itself.
    window.showCentred();

    Journal journal(dataFolder);
    ServiceContainer services(clock, {});
    services.overrideStore(store);
    services.overrideJournal(journal);

    QuorvelApp root(services, window);
    root.start();
    return QApplication::exec();
}
