#include "support/program_driver.h"

#include "support/event_loop.h"
#include "support/process_control.h"
#include "support/process_state.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

// Windows keeps the program's data in the user's roaming folder whatever the
// environment says: under Wine every test program has a profile of its own,
// so that folder is the test's.
QString ProgramDriver::dataFolder() const
{
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("Quorvel"));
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

// The command line of another process, read the way Task Manager reads it.
QString commandLineOf(HANDLE process)
{
    using Query = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    constexpr int processCommandLineInformation = 60;
    ULONG needed = 0;
    if (!query)
        return {};
    query(process, processCommandLineInformation, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<char> buffer(needed);
    if (query(process, processCommandLineInformation, buffer.data(), needed, &needed) < 0)
        return {};
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    return QString::fromWCharArray(text->Buffer, int(text->Length / sizeof(wchar_t)));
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
