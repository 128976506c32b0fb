// Another program run by a test under Wine: waiting for one of its windows, and for its end.
#pragma once

#include <windows.h>

// The visible, enabled top-level window of the process with that caption (the one the player can
// act in), once there is one; null after limitMs.
HWND WaitForProcessWindow(DWORD processId, const char* caption, DWORD limitMs);
// Waits up to limitMs for the process to end and gives its exit code; a process still running
// then is ended, with STILL_ACTIVE as the result. The process's handles are closed either way.
DWORD WaitForExit(const PROCESS_INFORMATION& process, DWORD limitMs);
