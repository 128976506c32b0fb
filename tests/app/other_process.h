// Another program run by a test under Wine: the system's reason when it does not start, waiting
// for one of its windows, and for its end.
#pragma once

#include <windows.h>

#include <string>

// The system's reason for error as "error N: text", with FormatMessage's words for N, for the
// message of a call that failed, a program that did not start above all. Inline, so that the
// fixtures that start programs and are built into programs without other_process.cpp give it too.
inline std::string ErrorReason(DWORD error)
{
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    std::string words = text;
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ')) words.pop_back();
    return "error " + std::to_string(error) + (words.empty() ? "" : ": " + words);
}

// The visible, enabled top-level window of the process with that caption (the one the player can
// act in), once there is one; null after limitMs.
HWND WaitForProcessWindow(DWORD processId, const char* caption, DWORD limitMs);
// Waits up to limitMs for the process to end and gives its exit code; a process still running
// then is ended, with STILL_ACTIVE as the result. The process's handles are closed either way.
DWORD WaitForExit(const PROCESS_INFORMATION& process, DWORD limitMs);
