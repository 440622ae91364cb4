#include "app/main_window.h"
#include "app/quorvel_app.h"
#include "app/root_view.h"
#include "app/service_container.h"
#include "app/splash_screen.h"
#include "app/test_console.h"
#include "app/tray_host.h"
#include "core/clock.h"
#include "core/test_run.h"
#include "core/theme/app_theme.h"
#include "data/journal.h"
#include "data/store.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The pictures and sounds live in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    // Closing the window hides it to the tray; only "Exit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const Clock& clock = SystemClock::instance();

    // A store that cannot open or migrate is not caught: the program does not start.
    Store store(clock);
    store.open(QDir(dataFolder).filePath(QStringLiteral("quorvel.db")));
    store.closeDanglingSessions();

    // Building the container builds no service yet; each comes when first read.
    Journal journal(dataFolder);
    ServiceContainer services(clock, {});
    services.overrideStore(store);
    services.overrideJournal(journal);
    (services.darkMode() ? AppTheme::dark() : AppTheme::light()).apply(app);

    MainWindow window;
    services.setMainWindow(window);
    TrayHost host;
    // Desktop notifications need no set-up here: each one names "Quorvel" itself.
    QuorvelApp root(services, window, &host);
    std::unique_ptr<TestConsole> console;
    if (isTestRun()) {
        console = std::make_unique<TestConsole>(host);
        QObject::connect(root.rootView().splash(), &SplashScreen::firstFrameShown, console.get(),
                         [&console] { console->say(QStringLiteral("splash shown")); });
    }
    window.showCentred();
    root.start();
    return QApplication::exec();
}
