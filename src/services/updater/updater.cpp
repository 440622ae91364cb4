/*
 * Asks a release site for its manifest, compares the version there with the running one, and
 * downloads the installer while hashing it. A check and a download each run in a transfer object
 * of their own, which calls finish and then reports through its callback. The UpdateCheck from a
 * check is the input of a download, whose address is tested again before anything is fetched.
 * Network and file failures give the user a short message, while the details go to the log. An
 * installer is handed over only when its SHA-256 equals the one in the release.
 */
#include "services/updater/updater.h"

#include "core/log.h"
#include "services/updater/updater_folder.h"
#include "services/updater/updater_transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace {

const QString couldNotReach = QStringLiteral("Could not reach the site.");
const QString lookedWrong = QStringLiteral("That did not look right.");
const QString nothingToFetch = QStringLiteral("Nothing to fetch.");
const QString noChecksum = QStringLiteral("That release was published without a checksum.");
const QString didNotFinish = QStringLiteral("The download did not finish.");
const QString notPromised = QStringLiteral("What downloaded was not the file the site promised.");

QString siteAnswered(int status)
{
    return QStringLiteral("The site answered %1.").arg(status);
}

// Pieces are read one by one after the build suffix is cut: "1.4.0-beta.2+77" splits into "1",
// "4", "0-beta" and "2", which gives 1, 4, 0, 2. An empty version gives a single 0.
QList<qint64> versionNumbers(const QString& version)
{
    QList<qint64> numbers;
    for (const QString& piece : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = piece.trimmed().toLongLong(&ok, 10);
        numbers.append(ok ? number : 0);
    }
    return numbers;
}

// The installer keeps its published name: the last segment of the address's
// path, percent-decoded. A name that could lead out of the download folder is
// refused.
std::optional<QString> installerFileName(const QUrl& address)
{
    // The last segment is cut out while the path is still encoded and decoded only then. An
    // encoded slash therefore ends up inside the name, where the test below sees it:
    // "/files/a%2Fb.exe" gives "a/b.exe" and is refused. A path that ends in a slash gives an
    // empty name.
    const QString path = address.path(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return std::nullopt;
    return name;
}

// Clears the installer's name in the download folder: an older download, or
// whatever was planted there before the folder was made private, is removed
// without being opened or followed. A folder goes only when it is empty, as
// walking into one that someone else made could lead anywhere.
void clearName(const QString& path)
{
    const QFileInfo entry(path);
    // isDir follows links, so a link to a folder must be told apart here to have the link itself
    // removed. exists also follows them and is false for a link whose target is gone, hence the
    // second isSymLink test.
    if (entry.isDir() && !entry.isSymLink())
        QDir().rmdir(path);
    else if (entry.exists() || entry.isSymLink())
        QFile::remove(path);
}

std::optional<QString> stringField(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Delivers an answer that is known before any transfer starts, so the caller still gets it after
// fetchInstaller has returned. The callback and the answer are copied into the timer's closure,
// because the originals are gone when it runs.
template <typename Answer>
void answerLater(const std::function<void(const Answer&)>& done, Answer answer)
{
    QTimer::singleShot(0, [done, answer] { done(answer); });
}

}  // namespace

// Gathers the manifest in memory until the reply is complete, then decodes it and leaves the
// verdict to the Updater's _readManifest.
class Updater::_ManifestFetch final : public UpdateTransfer {
public:
    _ManifestFetch(const Updater& updater, CheckDone done)
        : UpdateTransfer(updater._limits.step, updater._limits.step), _updater(updater), _done(std::move(done))
    {
    }

protected:
    void received(const QByteArray& piece, qint64) override
    {
        // The bytes received are counted, not the announced length, so a missing or wrong length
        // cannot get past the limit. Exactly 1048576 bytes still pass; one more ends the check.
        _body += piece;
        if (_body.size() > largestManifest)
            _answer({.message = lookedWrong}, QStringLiteral("the manifest is larger than %1 bytes").arg(largestManifest));
    }

    void completed() override
    {
        // Stateless makes a sequence cut off at the end of the body an error instead of something
        // held back for a next call. The conversion runs when text is initialised, so hasError
        // must be asked after that.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(_body);
        if (utf8.hasError())
            _answer({.message = couldNotReach}, QStringLiteral("the manifest is not valid UTF-8"));
        else
            _answer(_updater._readManifest(text), {});
    }

    void refused(int status) override { _answer({.message = siteAnswered(status)}, siteAnswered(status)); }
    void broke(const QString& detail) override { _answer({.message = couldNotReach}, detail); }

private:
    // _readManifest logs its own refusals, so its results come with an empty detail and are not
    // logged twice.
    void _answer(const UpdateCheck& result, const QString& logDetail)
    {
        if (!logDetail.isEmpty())
            logLine(QStringLiteral("[Updater] check: ") + logDetail);
        finish();
        _done(result);
    }

    // A copy, not a reference: the Updater that began the check may be destroyed before the reply
    // arrives, and the running version and the hosts are still needed then.
    const Updater _updater;
    const CheckDone _done;
    QByteArray _body;
};

// Writes the installer to disk piece by piece and hashes it on the way, so the whole body is never
// gathered in memory. It ends either with the file's path after a matching digest or in _fail,
// which removes what was written.
class Updater::_InstallerFetch final : public UpdateTransfer {
public:
    _InstallerFetch(const UpdateLimits& limits, const QString& file, QString expectedSha256, Progress onProgress,
                    DownloadDone done)
        : UpdateTransfer(limits.step, limits.installerStall), _file(file), _expected(std::move(expectedSha256)),
          _onProgress(std::move(onProgress)), _done(std::move(done))
    {
    }

protected:
    void received(const QByteArray& piece, qint64 announcedLength) override
    {
        if (!_openOnce())
            return;
        if (_file.write(piece) != piece.size()) {
            _fail(didNotFinish, QStringLiteral("could not write %1: %2").arg(_file.fileName(), _file.errorString()));
            return;
        }
        _digest.addData(piece);
        _byteCount += piece.size();
        // A reply without a length reports no progress. With 1000 bytes announced, 250 received
        // give 0.25, and 1200 are held at 1.0.
        if (announcedLength > 0 && _onProgress)
            _onProgress(std::clamp(static_cast<double>(_byteCount) / static_cast<double>(announcedLength), 0.0, 1.0));
    }

    void completed() override
    {
        // If no piece has arrived, the file does not exist yet. Opening it here sends an empty
        // body through the same digest test as any other.
        if (!_openOnce())
            return;
        // Pieces may still sit in QFile's buffer, so a late write error, such as a full disk, has
        // to surface here before success is reported.
        if (!_file.flush()) {
            _fail(didNotFinish, QStringLiteral("could not write %1: %2").arg(_file.fileName(), _file.errorString()));
            return;
        }
        _file.close();
        const QString digest = QString::fromLatin1(_digest.result().toHex());
        // toHex gives lower-case digits and _readManifest lowers the promised value, so a plain
        // comparison is enough. A release filled in by other code needs a lower-case digest as
        // well.
        if (digest != _expected) {
            _fail(notPromised, QStringLiteral("%1 has SHA-256 %2, the manifest promised %3")
                                   .arg(_file.fileName(), digest, _expected));
            return;
        }
        finish();
        _done({.file = _file.fileName()});
    }

    void refused(int status) override { _fail(siteAnswered(status), siteAnswered(status)); }
    void broke(const QString& detail) override { _fail(didNotFinish, detail); }

private:
    // The file is made only once the site has answered 200, and always anew:
    // opening only a file that did not exist means no link is ever followed
    // and the bytes land in the folder, under the name that is handed over.
    bool _openOnce()
    {
        if (_file.isOpen())
            return true;
        // NewOnly fails on a name that exists, so the name is cleared first. If something could
        // not be removed, such as a folder with contents, the open fails and the download ends.
        clearName(_file.fileName());
        if (_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return true;
        _fail(didNotFinish, QStringLiteral("could not open %1: %2").arg(_file.fileName(), _file.errorString()));
        return false;
    }

    void _fail(const QString& message, const QString& logDetail)
    {
        logLine(QStringLiteral("[Updater] download: ") + logDetail);
        finish();
        // Closed before it is removed, because Windows does not normally delete a file that is
        // still open. This also runs when nothing was opened, as after a refused request; an
        // earlier download under the same name is then removed too.
        _file.close();
        _scrub(_file.fileName());
        _done({.message = message});
    }

    QFile _file;
    const QString _expected;
    const Progress _onProgress;
    const DownloadDone _done;
    QCryptographicHash _digest{QCryptographicHash::Sha256};
    qint64 _byteCount = 0;
};

Updater::Updater(QString runningVersion, ReleaseSite site, QString downloadFolder, UpdateLimits limits)
    : _runningVersion(std::move(runningVersion)), _site(std::move(site)), _downloadFolder(std::move(downloadFolder)),
      _limits(limits)
{
}

QString Updater::defaultDownloadFolder()
{
    return QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/quorvel_update"));
}

// Numbers are compared from left to right and the first difference decides: "1.10" against a
// running "1.9" gives 1, since 10 is more than 9. The shorter list is filled up with zeros, so
// "1.4" equals "1.4.0".
int Updater::compare(const QString& version) const
{
    const QList<qint64> given = versionNumbers(version);
    const QList<qint64> running = versionNumbers(_runningVersion);
    for (qsizetype i = 0; i < std::max(given.size(), running.size()); ++i) {
        const qint64 a = given.value(i, 0);
        const qint64 b = running.value(i, 0);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

void Updater::check(CheckDone done) const
{
    auto* fetch = new _ManifestFetch(*this, std::move(done));
    fetch->start(QUrl(_site.manifestAddress));
}

UpdateCheck Updater::_readManifest(const QString& text) const
{
    // Each refusal shows the user the same message; only the log tells which test failed.
    const auto refuse = [](const QString& why) {
        logLine(QStringLiteral("[Updater] check: the manifest ") + why);
        return UpdateCheck{.message = lookedWrong};
    };
    const auto manifest = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (manifest.is_discarded())
        return refuse(QStringLiteral("is not JSON"));
    if (!manifest.is_object())
        return refuse(QStringLiteral("is not an object"));
    const std::optional<QString> version = stringField(manifest, "version");
    if (!version || version->isEmpty())
        return refuse(QStringLiteral("names no version"));
    // An equal or older version gives the empty result that means up to date. The address is
    // examined only for a newer release.
    if (compare(*version) <= 0)
        return {};

    const std::optional<QString> url = stringField(manifest, "url");
    // The fallback goes through the same address test, so the root page must itself be an https
    // address on a listed host, or releases without a url are refused.
    const QString address = url && !url->isEmpty() ? *url : _site.rootPage;
    if (!_isReleaseAddress(QUrl(address)))
        return refuse(QStringLiteral("points at a refused address: ") + address);

    // A missing checksum does not refuse the release. It is still reported, but canInstallItself
    // is then false and fetchInstaller answers with noChecksum.
    return {.version = *version,
            .url = address,
            .notes = stringField(manifest, "notes").value_or(QString()),
            .sha256 = stringField(manifest, "sha256").value_or(QString()).trimmed().toLower()};
}

// The whole host must match an entry, ignoring case: an entry "example.org" does not admit
// "files.example.org".
bool Updater::_isReleaseAddress(const QUrl& address) const
{
    return address.isValid() && address.scheme() == QLatin1String("https") &&
           _site.hosts.contains(address.host(), Qt::CaseInsensitive);
}

// The tests that only look at the release come first, so nothing on disk is touched until the
// address and the file name are accepted. Each early return answers through the event loop, and
// the callback is moved away only once the transfer is made.
void Updater::fetchInstaller(const UpdateCheck& release, Progress onProgress, DownloadDone done) const
{
    if (release.url.isEmpty())
        return answerLater(done, UpdateDownload{.message = nothingToFetch});
    if (release.sha256.size() != 64)
        return answerLater(done, UpdateDownload{.message = noChecksum});

    // Tested again because the release is a plain struct that the caller may have filled or
    // changed since the check.
    const QUrl address(release.url);
    if (!_isReleaseAddress(address)) {
        logLine(QStringLiteral("[Updater] download: refused address ") + release.url);
        return answerLater(done, UpdateDownload{.message = lookedWrong});
    }
    const std::optional<QString> name = installerFileName(address);
    if (!name) {
        logLine(QStringLiteral("[Updater] download: no safe file name in ") + release.url);
        return answerLater(done, UpdateDownload{.message = didNotFinish});
    }
    if (!makePrivateFolder(_downloadFolder)) {
        logLine(QStringLiteral("[Updater] download: no private folder at ") + _downloadFolder);
        return answerLater(done, UpdateDownload{.message = didNotFinish});
    }
    // The accepted name holds no separator, so the joined path lies directly in the download
    // folder.
    const QString file = QDir::toNativeSeparators(_downloadFolder) + QDir::separator() + *name;
    auto* fetch = new _InstallerFetch(_limits, file, release.sha256, std::move(onProgress), std::move(done));
    fetch->start(address);
}

void Updater::_scrub(const QString& file)
{
    // A file that cannot be removed is left; the next download of that name
    // removes it before it starts.
    QFile::remove(file);
}
