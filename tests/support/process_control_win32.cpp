#include "support/process_control.h"

#include <windows.h>

namespace {

// ntdll's own calls suspend and resume every thread of a process at once.
void callNtdll(qint64 pid, const char* name)
{
    using Call = LONG(WINAPI*)(HANDLE);
    const auto call = reinterpret_cast<Call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
    HANDLE process = OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, DWORD(pid));
    if (!process)
        return;
    if (call)
        call(process);
    CloseHandle(process);
}

} // namespace

void killProcess(qint64 pid)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid))) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

void freezeProcess(qint64 pid)
{
    callNtdll(pid, "NtSuspendProcess");
}

void thawProcess(qint64 pid)
{
    callNtdll(pid, "NtResumeProcess");
}
