#include "app/command_line.h"
#include "app/display_check.h"
#include "app/display_platform.h"
#include "app/guardian.h"
#include "app/guardian_ask.h"
#include "app/main_window.h"
#include "app/qt_start_watch.h"
#include "app/quorvel_app.h"
#include "app/root_view.h"
#include "app/service_container.h"
#include "app/session_keeper.h"
#include "app/single_instance.h"
#include "app/splash_screen.h"
#include "app/test_doors.h"
#include "app/time_tampering_note.h"
#include "app/tray_host.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/test_run.h"
#include "data/journal.h"
#include "data/reserved_file.h"
#include "data/stopped_from_outside.h"
#include "data/store.h"
#include "features/accessible_factories.h"
#include "features/theme/theme_follower.h"
#include "services/browser/extension_link.h"
#include "services/session/edited_records.h"
#include "services/session/session_end.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The program does not start: say why on the console and, for a person, in a
// box, then leave with a failure code instead of aborting.
int refuseToStart(const QString& why, const QString& details)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    if (!isTestRun())
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), why + QStringLiteral("\n\n") + details);
    return 1;
}

void nameTheProgram()
{
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("app.quorvel.Quorvel"));
    // Closing the window hides it to the tray; only "Exit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Answers the exit code when this start must not go on.
std::optional<int> claimOnlyInstance(SingleInstance& instance, const QString& dataFolder)
{
    switch (instance.claim()) {
    case SingleInstance::Claim::another:
        std::printf("Quorvel is already running; its window was brought to the front.\n");
        return 0;
    case SingleInstance::Claim::failed:
        return refuseToStart(QStringLiteral("Quorvel cannot start: %1.").arg(instance.problem()),
                             QStringLiteral("Nothing in the folder was changed:\n%1").arg(dataFolder));
    case SingleInstance::Claim::first:
        if (!instance.problem().isEmpty())
            logLine(QStringLiteral("[Start] ") + instance.problem());
        break;
    }
    return std::nullopt;
}

// Answers the exit code when the store cannot open; otherwise fills in the
// sessions a former run left open.
std::optional<int> openStore(Store& store, const QString& dataFolder, std::vector<SessionRow>& stoppedFromOutside)
{
    const QString databaseFile = QDir(dataFolder).filePath(QStringLiteral("quorvel.db"));
    try {
        store.open(databaseFile);
        takeSessionFromGuardian(store, dataFolder);
        // A session whose end a former run could not write is not one stopped from outside.
        const std::optional<SessionEnd> unsaved =
            SessionEnd::fromJson(ReservedFile(SessionEnd::pathIn(dataFolder)).read());
        stoppedFromOutside = store.closeDanglingSessions(unsaved ? unsaved->sessionId : std::nullopt);
    } catch (const StoreError& error) {
        return refuseToStart(QStringLiteral("Quorvel cannot open its database %1: %2")
                                 .arg(databaseFile, QString::fromUtf8(error.what())),
                             QStringLiteral("The file was left as it is."));
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // The guardian of a locked session is this program in another mode.
    if (isGuardianCall(argc, argv))
        return runGuardian(argc, argv);
    // The command line and the display are read before Qt looks for one:
    // whatever stops the start here is one line of ours, never Qt's abort.
    const CommandLineReading line = readCommandLine(argumentsAfterName(argc, argv));
    if (const auto early = earlyCommandLineAnswer(line))
        return *early;
    if (const QString missing = missingDisplay(line); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    preferXWaylandForOwnWindows();
    auto startWatch = std::make_unique<QtStartWatch>();
    QApplication app(argc, argv);
    startWatch.reset();
    installAccessibleFactories();
    // The pictures and sounds live in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(resources);
    nameTheProgram();

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    // Two programs must never run one session on one database: a second start
    // brings the first one's window forward and leaves.
    SingleInstance instance(dataFolder, SingleInstance::defaultSocketFolder(dataFolder));
    if (const auto refused = claimOnlyInstance(instance, dataFolder))
        return *refused;

    const TestDoors doors = TestDoors::fromEnvironment();
    const Clock& clock = doors.clock ? *doors.clock : static_cast<const Clock&>(SystemClock::instance());
    ServiceContainer::Options options;
    if (doors.extensionPort)
        options.extensionPort = *doors.extensionPort;

    // A store that cannot open or migrate means the program does not start; it
    // says why instead of aborting, and leaves the file as it found it.
    Store store(clock);
    std::vector<SessionRow> stoppedFromOutside;
    if (const auto refused = openStore(store, dataFolder, stoppedFromOutside))
        return *refused;

    // Building the container builds no service yet; each comes when first read.
    Journal journal(dataFolder);
    logStoppedFromOutside(journal, stoppedFromOutside);
    noteTimeTampering(store, journal);
    checkRecordSeals(store, journal);
    ServiceContainer services(clock, options);
    services.overrideStore(store);
    services.overrideJournal(journal);
    if (doors.anyAddonPeer)
        services.extensionLink().setPeerCheck([](const PeerClaim&) { return PeerVerdict{}; });
    services.themeFollower().start();

    MainWindow window;
    services.setMainWindow(window);
    TrayHost host;
    // Desktop notifications need no set-up here: each one names "Quorvel" itself.
    QuorvelApp root(services, window, &host);
    // A second start means what "Open Quorvel" in the tray means.
    QObject::connect(&instance, &SingleInstance::showRequested, &host, &NativeHost::openRequested);
    const std::unique_ptr<QObject> testChannels = TestDoors::openChannels(host, *root.rootView().splash());
    window.showCentred();
    root.start();
    const SessionKeeper keeper(services.focusSession(), {dataFolder, QApplication::applicationFilePath(), clock});
    return QApplication::exec();
}
