#include "app/main_window.h"
#include "core/clock.h"
#include "data/store.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const Clock& clock = SystemClock::instance();
    Store store(clock);
    store.open(QDir(dataFolder).filePath(QStringLiteral("quorvel.db")));
    store.closeDanglingSessions();

    MainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Quorvel")));
    window.showCentred();
    return QApplication::exec();
}
