#include "app/screen_outside.h"

#include "build_settings.h"
#include "core/app_paths.h"
#include "features/help/help_window.h"
#include "services/browser/packaged_addons.h"
#include "services/external_links.h"
#include "services/monitor/face_monitor_readiness.h"
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_gnome.h"
#include "services/session/focus_session.h"

namespace {

ReleaseSite releaseSite()
{
    // The file name is appended as it stands, so the base has to bring its own closing slash.
    const QString base = QString::fromLatin1(build_settings::releaseBase);
    return {.manifestAddress = base + QStringLiteral("version.json"),
            .rootPage = base,
            .hosts = {QString::fromLatin1(build_settings::releaseHost1), QString::fromLatin1(build_settings::releaseHost2),
                      QString::fromLatin1(build_settings::releaseHost3)}};
}

} // namespace

StartOutside startScreenOutside()
{
    return {.feedbackForm = QUrl(QString::fromLatin1(build_settings::feedbackForm)),
            .updates = {.runningVersion = QString::fromLatin1(build_settings::appVersion),
                        .site = releaseSite(),
                        .open = openExternalLink}};
}

SetupOutside setupScreenOutside(FocusSession& session)
{
    // The guide ships with the program: it reads without the internet.
    const auto open = [](const QUrl& address) {
        if (HelpWindow::isPage(address))
            HelpWindow::open(address);
        else
            openExternalLink(address);
    };
    return {.begin =
                [&session](const std::optional<QString>& blockId, int minutes, const QStringList& objectives,
                           const QString& what, const QString& why) { session.begin(blockId, minutes, objectives, what, why); },
            .addonGuide = HelpWindow::page(QStringLiteral("add-on")),
            .addon = {.findFolder = [] { return findExtensionFolder(); },
                      .open = open,
                      .packaged = [] { return findPackagedAddons(); }},
            .unwatchedWindows = nativeWindowsWatchable() ? QString() : unwatchedWindowsText(),
#ifdef Q_OS_LINUX
            .windowWatch = gnomeWatchState(),
            .setUpWindowWatch = setUpGnomeWatch,
#endif
            .webcam = webcamReadiness(),
    };
}


WeeksOutside weeksScreenOutside()
{
    return {.open = openExternalLink};
}
