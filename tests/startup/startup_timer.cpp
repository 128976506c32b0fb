// Times the start of Windows dialog programs in one run, taking turns so that a busy machine
// weighs on each alike: startup_timer RUNS PROGRAM...
// Each start is in an empty folder (so setup.exe finds no zorbax.cfg) and lasts until the
// program's first dialog shows; the dialog is then closed at once and the program's end
// awaited. Rounds go forwards and backwards in turn (A B C, C B A, ...). Prints per program the
// median and mean time until the dialog showed and until the program ended, and each median
// against the last program's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "tests/app/other_process.h"

namespace {

// Times of one program's starts, in milliseconds.
struct Times {
    std::vector<double> shown;
    std::vector<double> ended;
};

// A visible dialog of the process, or null.
struct DialogSearch {
    DWORD processId;
    HWND found;
};
BOOL CALLBACK MatchDialog(HWND window, LPARAM search)
{
    auto& wanted = *reinterpret_cast<DialogSearch*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = "";
    GetClassNameA(window, className, sizeof(className));
    if (owner != wanted.processId || !IsWindowVisible(window) || std::string(className) != "#32770") return TRUE;
    wanted.found = window;
    return FALSE;
}
HWND FindDialog(DWORD processId)
{
    DialogSearch search = {processId, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Milliseconds since start on the performance counter.
double MillisecondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Starts the program in folder, waits for its dialog, closes it and waits for the end; "", or
// what went wrong: the program did not start (with the system's reason), showed no dialog or did
// not end within 20 s.
std::string TimeOneStart(const std::wstring& program, const std::wstring& folder, Times& times)
{
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return "did not start: " + ErrorReason(GetLastError());
    WaitForInputIdle(process.hProcess, 20000);
    HWND dialog = FindDialog(process.dwProcessId);
    for (int tick = 0; dialog == nullptr && tick < 20000; ++tick) {
        Sleep(1);
        dialog = FindDialog(process.dwProcessId);
    }
    const double shown = MillisecondsSince(start);
    if (dialog != nullptr) PostMessageW(dialog, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    const double end = MillisecondsSince(start);
    if (!ended) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (dialog == nullptr) return "showed no dialog";
    if (!ended) return "did not end when its dialog was closed";
    times.shown.push_back(shown);
    times.ended.push_back(end);
    return "";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mean(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The file name of a path, for the table.
std::string NameOf(const std::wstring& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timer RUNS PROGRAM...\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    std::vector<std::wstring> programs(argv + 2, argv + argc);
    std::vector<Times> times(programs.size());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zorbax-startup-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);

    // One start of each first, not counted: the system's files are then in memory for all alike.
    Times warmUp;
    for (const std::wstring& program : programs) TimeOneStart(program, folder.wstring(), warmUp);
    for (int round = 0; round < runs; ++round) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            const size_t index = round % 2 == 0 ? turn : programs.size() - 1 - turn;
            const std::string failure = TimeOneStart(programs[index], folder.wstring(), times[index]);
            if (!failure.empty()) {
                std::fprintf(stderr, "%s %s\n", NameOf(programs[index]).c_str(), failure.c_str());
                return 1;
            }
        }
    }
    std::filesystem::remove_all(folder);

    const double baseShown = Median(times.back().shown);
    const double baseEnded = Median(times.back().ended);
    std::printf("%d starts each, in turns; milliseconds\n", runs);
    std::printf("| %-22s | shown median | shown mean | ended median | ended mean | shown vs last | ended vs last |\n", "program");
    std::printf("|------------------------|--------------|------------|--------------|------------|---------------|---------------|\n");
    for (size_t index = 0; index < programs.size(); ++index) {
        const Times& t = times[index];
        std::printf("| %-22s | %12.1f | %10.1f | %12.1f | %10.1f | %+12.1f%% | %+12.1f%% |\n", NameOf(programs[index]).c_str(),
                    Median(t.shown), Mean(t.shown), Median(t.ended), Mean(t.ended),
                    (Median(t.shown) / baseShown - 1) * 100, (Median(t.ended) / baseEnded - 1) * 100);
    }
    return 0;
}
