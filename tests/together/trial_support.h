// What the trials share besides setup.exe itself: their folders and files, the number of trials
// a run asks for, random moments and clocks precise enough to hit them, and the system's reason
// when a call fails.
#pragma once

#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

// A folder for one test under the temporary folder, made empty; removed with RemoveFolder.
std::filesystem::path FreshFolder(const std::string& name);
// Removes the folder and everything in it, ignoring what cannot be removed.
void RemoveFolder(const std::filesystem::path& folder);

// The file's bytes; "" when there is no file.
std::string ReadBytes(const std::filesystem::path& file);
// Replaces the file by these bytes.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// The names of the entries of the folder, sorted.
std::string FolderListing(const std::filesystem::path& folder);

// The positive whole number in the environment variable, else the fallback; a run asks for more
// trials so (the default keeps the program short).
int CountFromEnvironment(const char* name, int fallback);

// A random generator seeded from the clock; the seed is given, so that a note can name it.
std::mt19937 RandomGenerator(unsigned* seed);

// Milliseconds on a clock of microsecond precision.
double NowMs();
// Milliseconds on the wall clock, to a microsecond: a moment on it means the same to programs in
// different Wine prefixes (different Wine servers), as to two PCs kept in time.
double WallClockMs();
// Waits until the clock shows that moment: sleeps for the most of it and spins the rest, so
// that the moment is met to well within a millisecond.
void WaitUntilMs(double momentMs, double (*clock)() = NowMs);

// The system's message for the error code, without the line break it ends with.
std::string SystemText(DWORD error);
// The system's reason for the error code, as "error 2: The system cannot find the file specified."
std::string SystemReason(DWORD error);
// Prints what failed with the system's reason for the last error, so that a failure on a loaded
// machine says why, not only that.
void PrintFailure(const std::string& what);
