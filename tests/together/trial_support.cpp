// The trials' folders, files, counts and clock; see trial_support.h.
#include "tests/together/trial_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

std::filesystem::path FreshFolder(const std::string& name)
{
    // The process id keeps runs that go at once apart. For example, process 4242 and "two-copies"
    // give zorbax-together-4242-two-copies.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zorbax-together-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    // Clears what an earlier run left. create_directories throws when the folder cannot be made.
    RemoveFolder(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void RemoveFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    // The error_code overload does not throw, and a folder that is not there is no error.
    std::filesystem::remove_all(folder, ignored);
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    // A file that cannot be opened reads as "".
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    // A temporary stream; a failed write is not reported.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FolderListing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    // Names joined by single spaces, such as "a.txt zorbax.cfg".
    for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

int CountFromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    // strtol stops at the first non-digit, so "12x" gives 12. "0", negatives, text without digits
    // and 1000000 or more give the fallback.
    const long count = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return count > 0 && count < 1000000 ? static_cast<int>(count) : fallback;
}

std::mt19937 RandomGenerator(unsigned* seed)
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    *seed = static_cast<unsigned>(counter.QuadPart) ^ GetCurrentProcessId();
    return std::mt19937(*seed);
}

double NowMs()
{
    // Computed once. For example, a 10 MHz counter gives 10000 ticks per millisecond.
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

double WallClockMs()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    // FILETIME counts 100-ns ticks in two 32-bit halves.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks) / 10000.0;  // 100-ns ticks
}

void WaitUntilMs(double momentMs, double (*clock)())
{
    // Sleep stops 2 ms short because it can overshoot, then the loop spins. Under 1 ms to go means
    // only spinning, and a moment already past returns at once.
    const double sleepMs = momentMs - clock() - 2.0;
    if (sleepMs >= 1.0) Sleep(static_cast<DWORD>(sleepMs));
    while (clock() < momentMs) YieldProcessor();
}

std::string SystemText(DWORD error)
{
    char buffer[512] = "";
    // When the lookup fails the buffer stays empty, so the text is "".
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                   sizeof(buffer), nullptr);
    std::string text = buffer;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string SystemReason(DWORD error)
{
    return "error " + std::to_string(error) + ": " + SystemText(error);
}

void PrintFailure(const std::string& what)
{
    // Read first, before the calls in SystemReason can change it.
    const DWORD error = GetLastError();
    std::fprintf(stderr, "%s failed: %s\n", what.c_str(), SystemReason(error).c_str());
    // Flushed, so the line is out even if the process is ended right after.
    std::fflush(stderr);
}
