#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QUrl;

// What a look at the release site found. Three shapes occur: a failure (only
// `message`), up to date (every field empty) and a newer release (`version`
// and `url` set, the others as the manifest gave them).
struct UpdateCheck {
    QString version{};
    QString url{};
    QString notes{};
    QString message{};  // shown to the user as it is
    QString sha256{};   // trimmed and lower-case

    // Only the length is tested: a 64-character value that is not hexadecimal
    // simply never matches a computed digest.
    bool canInstallItself() const { return !url.isEmpty() && sha256.size() == 64; }
    bool operator==(const UpdateCheck&) const = default;
};

// The verified installer, or why there is none; exactly one is set.
struct UpdateDownload {
    QString file{};     // full path with the native separator
    QString message{};  // shown to the user as it is
    bool operator==(const UpdateDownload&) const = default;
};

// Where releases come from: settings of the build.
struct ReleaseSite {
    QString manifestAddress{};  // "version.json" at the site's root
    QString rootPage{};         // the site's base address, offered when a release names no installer
    QStringList hosts{};        // the only hosts a release may point at
};

// How long the network may keep the updater waiting.
struct UpdateLimits {
    // Connecting, the reply's head, and every gap between two pieces of the manifest.
    std::chrono::milliseconds step = std::chrono::seconds(8);
    // The longest silence within the installer's body: long enough for a slow
    // or bursty link, short enough that a dead one does not hang for ever.
    std::chrono::milliseconds installerStall = std::chrono::minutes(1);
};

// Looks for a newer release and fetches its installer. Each call runs on its
// own HTTP client and finishes on its own: the Updater may be destroyed while
// a check or download is under way, and the answer still arrives. Answers are
// always delivered later from the event loop, never from inside the call.
class Updater {
public:
    using CheckDone = std::function<void(const UpdateCheck&)>;
    using Progress = std::function<void(double fraction)>;
    using DownloadDone = std::function<void(const UpdateDownload&)>;

    static constexpr qint64 largestManifest = 1048576;

    Updater(QString runningVersion, ReleaseSite site, QString downloadFolder = defaultDownloadFolder(),
            UpdateLimits limits = {});

    // "quorvel_update" in the system's temporary folder.
    static QString defaultDownloadFolder();

    // -1, 0 or 1: version against the running one. A build suffix after "+"
    // does not count; a piece that is not a whole number counts as 0.
    int compare(const QString& version) const;

    void check(CheckDone done) const;

    // Streams the installer into a new file in the download folder while
    // computing its SHA-256; anything that does not match is removed. A
    // release whose address a check would refuse is refused the same way.
    // onProgress gets a fraction from 0 to 1, and only when the reply
    // announced its length.
    void fetchInstaller(const UpdateCheck& release, Progress onProgress, DownloadDone done) const;

private:
    class _ManifestFetch;
    class _InstallerFetch;

    UpdateCheck _readManifest(const QString& text) const;
    // Only https addresses on one of the release hosts are fetched.
    bool _isReleaseAddress(const QUrl& address) const;
    static void _scrub(const QString& file);

    QString _runningVersion;
    ReleaseSite _site;
    QString _downloadFolder;
    UpdateLimits _limits;
};
