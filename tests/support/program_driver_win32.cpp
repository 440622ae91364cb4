#include "support/program_driver.h"

#include "support/event_loop.h"
#include "support/process_control.h"
#include "support/process_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

// Windows keeps the program's data in the user's roaming folder whatever the
// environment says: under Wine every test program has a profile of its own,
// so that folder is the test's, and one data home's at a time.
QString ProgramDriver::dataFolder() const
{
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("Quorvel"));
}

// A pipe name is one word: the data home's path in it would be read as
// folders.
QString ProgramDriver::_controlChannel(const QString& dataHome)
{
    const QByteArray digest = QCryptographicHash::hash(dataHome.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("quorvel-test-control-") + QString::fromLatin1(digest.left(16));
}

void ProgramDriver::_takeDataFolder() const
{
    QFile owner(dataFolder() + QStringLiteral(".home"));
    if (owner.open(QIODevice::ReadOnly) && QString::fromUtf8(owner.readAll()) == _dataHome)
        return;
    owner.close();
    QDir(dataFolder()).removeRecursively();
    if (owner.open(QIODevice::WriteOnly | QIODevice::Truncate))
        owner.write(_dataHome.toUtf8());
}

namespace {

QString imagePath(HANDLE process)
{
    wchar_t path[MAX_PATH * 2];
    DWORD size = DWORD(std::size(path));
    if (!QueryFullProcessImageNameW(process, 0, path, &size))
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(size))).canonicalFilePath();
}

// The command line of another process, read from its process parameters
// the way debuggers read it.
QString commandLineOf(HANDLE process)
{
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) < 0)
        return {};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, nullptr))
        return {};
    std::vector<wchar_t> text(parameters.CommandLine.Length / sizeof(wchar_t));
    if (text.empty() ||
        !ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(), parameters.CommandLine.Length, nullptr))
        return {};
    return QString::fromWCharArray(text.data(), qsizetype(text.size()));
}

} // namespace

QList<qint64> ProgramDriver::_processes(bool guardians) const
{
    const QString program = QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).canonicalFilePath();
    QList<qint64> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                     entry.th32ProcessID);
        if (!process)
            continue;
        if (imagePath(process).compare(program, Qt::CaseInsensitive) == 0 &&
            commandLineOf(process).contains(QStringLiteral("--guardian")) == guardians &&
            !processEnded(entry.th32ProcessID))
            found.append(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// A guardian holds the program's process handle from its first moments; one
// that lives beside a live program is taken to be watching it.
bool ProgramDriver::waitForGuardian(int timeoutMs)
{
    return waitUntil([&] { return !guardians().isEmpty() && !programs().isEmpty(); }, timeoutMs);
}

void ProgramDriver::killAll()
{
    _control.reset();
    // Guardians first, so none can start a program again; then a second look.
    for (int round = 0; round < 2; ++round) {
        for (const qint64 pid : guardians())
            killProcess(pid);
        for (const qint64 pid : programs())
            killProcess(pid);
    }
    waitUntil([&] { return guardians().isEmpty() && programs().isEmpty(); }, 5000);
    if (_process)
        _process->waitForFinished(1000);
}

void ProgramDriver::kill()
{
    if (running()) {
        killProcess(_pid);
        waitUntil([&] { return processEnded(_pid); }, 5000);
        if (_ownChild)
            _process->waitForFinished(5000);
    }
    _control.reset();
}
