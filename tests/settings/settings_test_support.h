// Shared helpers of the settings store tests: a fixture that releases every store and owns a
// scratch folder, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

// The system's error codes that the tests expect of a save or a load, as this platform gives them.
#ifdef _WIN32
inline constexpr int InUse = ERROR_SHARING_VIOLATION;  // "in use": another program holds the file
inline constexpr int NameTaken = ERROR_FILE_EXISTS;
inline constexpr int AccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int DiskFull = ERROR_DISK_FULL;
inline constexpr int NotSupported = ERROR_NOT_SUPPORTED;
inline constexpr int NoSuchFile = ERROR_FILE_NOT_FOUND;
inline constexpr int NoSuchFolder = ERROR_PATH_NOT_FOUND;  // Windows gives either for a missing folder
#else
inline constexpr int InUse = EBUSY;
inline constexpr int NameTaken = EEXIST;
inline constexpr int AccessDenied = EACCES;
inline constexpr int DiskFull = ENOSPC;
inline constexpr int NotSupported = ENOTSUP;
inline constexpr int NoSuchFile = ENOENT;
inline constexpr int NoSuchFolder = ENOENT;
#endif

// The line end that a text-mode write produces on this platform.
#ifdef _WIN32
inline constexpr const char* NativeLineEnd = "\r\n";
#else
inline constexpr const char* NativeLineEnd = "\n";
#endif

// The text with every "\n" turned into the platform's text-mode line end.
std::string WithNativeLineEnds(const std::string& text);
// The file's bytes as stored (binary read); "<missing>" when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes exactly as given (binary write).
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// The names in the folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Sets or clears the file's read-only state (the attribute on Windows, every write bit elsewhere).
bool MakeReadOnly(const std::string& path, bool readOnly);
#ifndef _WIN32
// Runs body as a plain user whom file permissions bind (in a child process when this one is the
// superuser) and gives its result; 99 when it could not be run.
int RunAsPlainUser(const std::function<int()>& body);
// Makes the plain user of RunAsPlainUser the owner of the file or folder (nothing to do when the
// tests already run as a plain user).
bool GiveToPlainUser(const std::string& path);
#endif
#ifdef _WIN32
// Runs this test program again as a process of its own, with the environment variable set to
// value (which the program looks for before any test runs, to do one thing instead), and waits
// for it; its exit code, -1 when it could not be started.
int RunThisProgramWith(const char* variable, const std::string& value);
// Starts this test program again in the same way without waiting for it: its process, or null
// handles (with the system's reason printed) when it could not be started.
PROCESS_INFORMATION StartThisProgramWith(const char* variable, const std::string& value);
#endif
// The system's reason for the error code, as "error 28: No space left on device", for the message
// of a check that a call failed or worked.
std::string SystemReason(int error);
// A store filled by parsing text; the parser's messages are swallowed.
IniHandle ParseQuietly(const std::string& text);

// Frees every store slot after each test, takes away the links and file systems the test made
// through tests/fixtures/noted_links_and_mounts.h, and gives each test its own scratch folder.
class SettingsTest : public testing::Test {
protected:
    void TearDown() override;
    // Path of name inside this test's scratch folder (created on first use).
    std::string ScratchPath(const std::string& name);

private:
    std::string scratchFolder_;
};
