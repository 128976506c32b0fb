// Another program run by a test; see other_process.h.
#include "tests/app/other_process.h"

#include <string>

namespace {

// Carries what MatchWindow looks for in through EnumWindows' LPARAM, and brings the first match
// back out in found.
struct WindowSearch {
    DWORD processId;
    const char* caption;
    HWND found;
};

// EnumWindows callback: keeps the first visible, enabled window of the process with the caption.
BOOL CALLBACK MatchWindow(HWND window, LPARAM search)
{
    auto& wanted = *reinterpret_cast<WindowSearch*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char caption[128] = "";
    GetWindowTextA(window, caption, sizeof(caption));
    if (owner != wanted.processId || !IsWindowVisible(window) || !IsWindowEnabled(window) ||
        std::string(caption) != wanted.caption)
        return TRUE;
    // Returning FALSE stops EnumWindows, so only the first matching window in enumeration order is
    // kept.
    wanted.found = window;
    return FALSE;
}

} // namespace

HWND WaitForProcessWindow(DWORD processId, const char* caption, DWORD limitMs)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        // Rebuilt on every pass so that found starts null each time.
        WindowSearch search = {processId, caption, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        // Found is checked before the clock, so a window found on the last pass is still returned;
        // a limitMs of 0 gives exactly one pass.
        if (search.found != nullptr || GetTickCount64() - start >= limitMs) return search.found;
        Sleep(10);
    }
}

DWORD WaitForExit(const PROCESS_INFORMATION& process, DWORD limitMs)
{
    // Stays the result when the wait ends without the process exiting, whether by timeout or by a
    // failed wait.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, STILL_ACTIVE);
    }
    // Both handles are closed in either branch, so the caller's PROCESS_INFORMATION is unusable
    // afterwards.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}
