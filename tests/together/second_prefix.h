// The trials' second Wine prefix, and this program run there as a driver of its own. A prefix
// has a wineserver of its own, so that two prefixes are like two Windows sessions, or two PCs
// sharing a folder: the named objects and share modes of one are not seen in the other, while
// byte-range locks are (Wine takes them on the Unix file too). This program, in the tests'
// prefix, starts itself in the second one through /bin/sh and cmake/wine-run.sh (Wine starts a
// Unix program given by its path on drive Z:), and the two talk through small files in a folder
// both reach.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// The variable that makes this program the second prefix's driver of one round instead of
// running its tests: the round's folder, as the second prefix reaches it (on drive Z:).
inline constexpr const char* SecondPrefixDriverVariable = "ZORBAX_SECOND_PREFIX_DRIVER";

// A program run in the second prefix through wine-run.sh, and the files it leaves.
struct SecondPrefixRun {
    std::string problem;           // why it did not start; "" when it did
    std::filesystem::path status;  // wine-run.sh's exit status, once it has ended
    std::filesystem::path output;  // wine-run.sh's output and the program's
};

// Makes the second prefix the first time (tens of seconds) and starts its Wine server, once per
// run of this program; "" when the prefix is ready, else what went wrong.
std::string PrepareSecondPrefix();
// Starts this program in the second prefix as the driver of the round in the folder, where its
// files go.
SecondPrefixRun StartSecondPrefixDriver(const std::filesystem::path& folder);
// Waits up to limitMs for the run to end: wine-run.sh's exit status (the program's), -1 when it
// did not start or has not ended.
int WaitForEnd(const SecondPrefixRun& run, DWORD limitMs);
// How the run went (its problem, or its exit status and output) for a note.
std::string RunStory(const SecondPrefixRun& run);

// Leaves the text in the file for a program in another prefix: written beside it and renamed
// into place, so that it appears whole; false, with the system's reason printed, when it cannot.
bool LeaveMessage(const std::filesystem::path& file, const std::string& text);
// The text of the message once the file is there; "" when it did not come within limitMs, or
// when the file senderEnded came first (the sender ended without leaving it).
std::string AwaitMessage(const std::filesystem::path& file, DWORD limitMs,
                         const std::filesystem::path& senderEnded = {});
