#include "services/monitor/window_tracker_desktop_session_linux.h"

#include "services/monitor/window_tracker_process_linux.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

namespace {

// Panels of the desktops this program runs on; a copy of one elsewhere is
// any program.
const QStringList& knownPanels()
{
    static const QStringList panels{
        QStringLiteral("trayer"),        QStringLiteral("tint2"),         QStringLiteral("lxpanel"),
        QStringLiteral("lxqt-panel"),    QStringLiteral("xfce4-panel"),   QStringLiteral("xfdesktop"),
        QStringLiteral("mate-panel"),    QStringLiteral("caja"),          QStringLiteral("plasmashell"),
        QStringLiteral("gnome-shell"),   QStringLiteral("gnome-flashback"), QStringLiteral("budgie-panel"),
        QStringLiteral("cinnamon"),      QStringLiteral("nemo-desktop"),  QStringLiteral("pcmanfm"),
        QStringLiteral("pcmanfm-qt"),    QStringLiteral("polybar"),       QStringLiteral("waybar"),
        QStringLiteral("stalonetray"),   QStringLiteral("plank"),
    };
    return panels;
}

// Installed by the system: neither the file nor its folder is the user's to change.
bool installedBySystem(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return file.exists() && file.ownerId() == 0 && folder.ownerId() == 0 &&
           !(file.permissions() & (QFile::WriteGroup | QFile::WriteOther)) &&
           !(folder.permissions() & (QFile::WriteGroup | QFile::WriteOther));
}

QByteArray bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The login's runtime folder, private to the user and emptied at logout.
QString recordPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(QFile::decodeName(runtime)).isDir())
        return {};
    return QFile::decodeName(runtime) + QStringLiteral("/quorvel-first-start");
}

// "<boot id> <start in clock ticks since boot>"; a record of another boot
// (a runtime folder that outlived a restart of the machine) does not count.
std::optional<unsigned long long> recordedStart(const QString& path, const QByteArray& boot)
{
    QFile file(path);
    if (boot.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.read(128).trimmed().split(' ');
    bool ok = false;
    const unsigned long long start = fields.size() == 2 ? fields[1].toULongLong(&ok) : 0;
    return ok && fields[0] == boot ? std::optional(start) : std::nullopt;
}

} // namespace

DesktopSession::DesktopSession(qint64 programProcess)
{
    const std::optional<unsigned long long> ours = processStartTime(programProcess);
    const QString path = recordPath();
    const QByteArray boot = bootId();
    const std::optional<unsigned long long> recorded = path.isEmpty() ? std::nullopt : recordedStart(path, boot);
    // Never later than this start: a record can only make the session older.
    _firstStart = recorded && (!ours || *recorded < *ours) ? recorded : ours;
    if (recorded || !ours || path.isEmpty() || boot.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(boot + ' ' + QByteArray::number(*ours) + '\n');
        file.commit();
    }
}

bool DesktopSession::includes(qint64 pid, const QString& programPath) const
{
    if (knownPanels().contains(QFileInfo(programPath).fileName()) && installedBySystem(programPath))
        return true;
    const std::optional<unsigned long long> started = processStartTime(pid);
    return started && _firstStart && *started < *_firstStart;
}
