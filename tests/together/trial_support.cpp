// The trials' folders, files, counts and clock; see trial_support.h.
#include "tests/together/trial_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zorbax-together-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    RemoveFolder(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void RemoveFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FolderListing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

int CountFromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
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
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

void WaitUntilMs(double momentMs)
{
    const double sleepMs = momentMs - NowMs() - 2.0;
    if (sleepMs >= 1.0) Sleep(static_cast<DWORD>(sleepMs));
    while (NowMs() < momentMs) YieldProcessor();
}
