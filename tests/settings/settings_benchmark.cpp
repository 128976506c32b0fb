// Load, set one value and save of generated settings files, side by side, in one run and on the
// same files, with two libraries a C++ developer might pick instead: SimpleIni (load, set, save)
// and inih (parse only, it keeps nothing). After the timings it prints, per file, the time of
// each, the ratios of the store's time to theirs, the growth for four times the entries, and the
// store's peak heap per byte of file. Then the same jobs run once per process, as a program
// meets the store (one_shot.cpp). The two libraries are linked into the benchmark programs only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

// SimpleIni on plain bytes, as the store takes them; its members come compiled in its library.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <ini.h>

#include "settings/settings.h"
#include "tests/settings/heap_count.h"
#include "tests/settings/one_shot.h"

namespace {

namespace fs = std::filesystem;

// The shapes of generated files.
enum class Shape { DefaultFile, Grid, OneSection, OneEntrySections, LongTexts };

// One file of the comparison; `quarter` names the file with a quarter of its entries, if any.
struct BenchFile {
    const char* label;
    Shape shape;
    int count;
    const char* quarter;
};

// Entries in each section of the grid files.
constexpr int GridEntries = 100;
// Name and value lengths of the long-texts file.
constexpr int LongNameBytes = 150;
constexpr int LongValueBytes = 2000;

constexpr BenchFile BenchFiles[] = {
    {"default file", Shape::DefaultFile, 0, nullptr},
    {"grid 250x100", Shape::Grid, 250, nullptr},
    {"grid 1000x100", Shape::Grid, 1000, "grid 250x100"},
    {"grid 4000x100", Shape::Grid, 4000, "grid 1000x100"},
    {"1 section x 25k", Shape::OneSection, 25000, nullptr},
    {"1 section x 100k", Shape::OneSection, 100000, "1 section x 25k"},
    {"1 section x 400k", Shape::OneSection, 400000, "1 section x 100k"},
    {"50k 1-entry sections", Shape::OneEntrySections, 50000, nullptr},
    {"200k 1-entry sections", Shape::OneEntrySections, 200000, "50k 1-entry sections"},
    {"long names, values", Shape::LongTexts, 1000, nullptr},
};

// The libraries compared.
enum class Library { Store, SimpleIni, Inih };
constexpr const char* LibraryNames[] = {"store", "SimpleIni", "inih"};

// Per file: its path, its size, the best processor time per run of each library and the best
// wall-clock time of the store, in microseconds, and the store's peak heap.
struct FileResult {
    std::string path;
    long long bytes = 0;
    double micros[3] = {0, 0, 0};
    double storeWallMicros = 0;
    long long heapPeak = 0;
};

// Times the whole set of benchmarks runs; each figure is the best of its rounds, so that a
// moment of load from other programs on the machine does not decide it.
constexpr int Rounds = 3;
// Runs of each job per file in the one-shot table.
constexpr int OneShotPairs = 15;

std::map<std::string, FileResult> Results;

// A scratch path for this run's files.
std::string ScratchPath(const std::string& name)
{
    return (fs::temp_directory_path() / ("zorbax-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

// Writes the file of the given shape and returns its path.
std::string GenerateFile(const BenchFile& benchFile, int number)
{
    if (benchFile.shape == Shape::DefaultFile) {
        return ZORBAX_DEFAULT_FILE;
    }
    std::string path = ScratchPath(std::to_string(number) + ".cfg");
    std::ofstream file(path, std::ios::binary);
    switch (benchFile.shape) {
    case Shape::Grid:
        for (int s = 0; s < benchFile.count; ++s) {
            file << "[Section " << s << "]\n";
            for (int e = 0; e < GridEntries; ++e) {
                file << "Entry_" << e << " = \"value " << (s * GridEntries + e) << "\"\n";
            }
            file << "\n";
        }
        break;
    case Shape::OneSection:
        file << "[Section]\n";
        for (int e = 0; e < benchFile.count; ++e) {
            file << "Entry_" << e << " = \"value " << e << "\"\n";
        }
        break;
    case Shape::OneEntrySections:
        for (int s = 0; s < benchFile.count; ++s) {
            file << "[s" << s << "]\nk=1\n";
        }
        break;
    case Shape::LongTexts:
        file << "[Long]\n";
        for (int e = 0; e < benchFile.count; ++e) {
            std::string name = "Name" + std::to_string(e);
            file << name << std::string(LongNameBytes - name.size(), 'n') << " = "
                 << std::string(LongValueBytes, static_cast<char>('a' + e % 26)) << "\n";
        }
        break;
    case Shape::DefaultFile:
        break;
    }
    return path;
}

// The store: load, set one value, save to out, release.
void RunStore(const std::string& path, const std::string& out)
{
    IniHandle handle = IniLoad(path.c_str());
    IniSetValue(handle, "Bench", "Changed", "1");
    benchmark::DoNotOptimize(IniSave(handle, out.c_str()));
    IniFree(handle);
}

// SimpleIni: load, set one value, save to out, release.
void RunSimpleIni(const std::string& path, const std::string& out)
{
    CSimpleIniA ini;
    ini.LoadFile(path.c_str());
    ini.SetValue("Bench", "Changed", "1");
    benchmark::DoNotOptimize(ini.SaveFile(out.c_str(), false));
}

// inih's handler: takes every entry and keeps nothing.
int IgnoreEntry(void* user, const char*, const char*, const char*)
{
    ++*static_cast<long long*>(user);
    return 1;
}

// inih: parse the file, store nothing.
void RunInih(const std::string& path)
{
    long long entries = 0;
    benchmark::DoNotOptimize(ini_parse(path.c_str(), IgnoreEntry, &entries));
    benchmark::DoNotOptimize(entries);
}

// One benchmark: one library on one file.
void MeasureRun(benchmark::State& state, std::string label, Library library)
{
    const std::string& path = Results[label].path;
    std::string out = ScratchPath("saved-" + std::to_string(static_cast<int>(library)) + ".cfg");
    for (auto _ : state) {
        switch (library) {
        case Library::Store: RunStore(path, out); break;
        case Library::SimpleIni: RunSimpleIni(path, out); break;
        case Library::Inih: RunInih(path); break;
        }
    }
    std::remove(out.c_str());
}

// The store's peak heap over one load, set, save and release of the file.
long long MeasureHeapPeak(const std::string& path)
{
    std::string out = ScratchPath("heap.cfg");
    HeapCountStart();
    RunStore(path, out);
    HeapCountStop();
    std::remove(out.c_str());
    return HeapPeak();
}

// The best time of a sync to disk of a file as large as the one saved from path, and in
// *folderBest that of a sync of its folder after it was renamed there, in microseconds.
double MeasureSync(const std::string& path, double* folderBest)
{
    std::string out = ScratchPath("sync.cfg");
    std::string moved = ScratchPath("sync.tmp");
    RunStore(path, out);
    std::ifstream saved(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    const std::string folderPath = fs::path(out).parent_path().string();
    double best = 1e30;
    *folderBest = 1e30;
    for (int i = 0; i < 50; ++i) {
        int descriptor = open(moved.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        benchmark::DoNotOptimize(write(descriptor, bytes.data(), bytes.size()));
        auto start = std::chrono::steady_clock::now();
        fsync(descriptor);
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        close(descriptor);
        best = std::min(best, took.count());
        std::rename(moved.c_str(), out.c_str());
        int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY);
        start = std::chrono::steady_clock::now();
        fsync(folder);
        took = std::chrono::steady_clock::now() - start;
        close(folder);
        *folderBest = std::min(*folderBest, took.count());
    }
    std::remove(out.c_str());
    return best;
}

// The best processor time of the store's own work on the file, without file access: parse its
// text from memory, set one value, release; in microseconds.
double MeasureInMemory(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr int Runs = 2000;
    double best = 1e30;
    for (int round = 0; round < 10; ++round) {
        std::clock_t start = std::clock();
        for (int i = 0; i < Runs; ++i) {
            IniHandle handle = IniCreate("memory");
            IniParse(handle, text.data(), static_cast<ptrdiff_t>(text.size()));
            IniSetValue(handle, "Bench", "Changed", "1");
            IniFree(handle);
        }
        double micros = static_cast<double>(std::clock() - start) * 1e6 / CLOCKS_PER_SEC / Runs;
        best = std::min(best, micros);
    }
    return best;
}

// Console output as usual, and the best time per run of each benchmark kept in Results.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            std::string name = run.benchmark_name();
            size_t slash = name.find('/');
            std::string label = name.substr(0, slash);
            std::string library = name.substr(slash + 1);
            double micros = run.GetAdjustedCPUTime() * MicrosPer(run.time_unit);
            for (int i = 0; i < 3; ++i) {
                if (library == LibraryNames[i]) {
                    KeepBest(Results[label].micros[i], micros);
                }
            }
            if (library == LibraryNames[0]) {
                KeepBest(Results[label].storeWallMicros, run.GetAdjustedRealTime() * MicrosPer(run.time_unit));
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    // Keeps the smaller of best and micros in best; 0 means no figure yet.
    static void KeepBest(double& best, double micros)
    {
        best = best == 0 ? micros : std::min(best, micros);
    }

    static double MicrosPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-3;
        case benchmark::kMicrosecond: return 1;
        case benchmark::kMillisecond: return 1e3;
        case benchmark::kSecond: return 1e6;
        }
        return 1;
    }
};

// A time in microseconds as "123 us" or "12.3 ms".
std::string FormatTime(double micros)
{
    char text[32];
    if (micros < 1000) {
        std::snprintf(text, sizeof(text), "%.0f us", micros);
    } else {
        std::snprintf(text, sizeof(text), "%.1f ms", micros / 1000);
    }
    return text;
}

// The size of a file as "2.1 KB" or "2.8 MB".
std::string FormatSize(long long bytes)
{
    char text[32];
    if (bytes < 100000) {
        std::snprintf(text, sizeof(text), "%.1f KB", static_cast<double>(bytes) / 1e3);
    } else {
        std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / 1e6);
    }
    return text;
}

// A ratio with that many decimals, as "1.23x", or "" when there is nothing to divide by.
std::string FormatRatio(double numerator, double denominator, int decimals = 2)
{
    char text[32] = "";
    if (denominator > 0) {
        std::snprintf(text, sizeof(text), "%.*fx", decimals, numerator / denominator);
    }
    return text;
}

// Prints the comparison table, one line per file.
void PrintTable()
{
    std::printf("\nLoad + set one value + save, processor time per run (best of %d rounds): the store against\n"
                "SimpleIni (load, set, save) and inih (parse only). store wall: the store's wall-clock time,\n"
                "which also holds the wait for the sync to disk. growth: the store's time against the file\n"
                "with a quarter of the entries. heap: the store's peak heap over load, set, save and release,\n"
                "per byte of file.\n\n",
                Rounds);
    std::printf("| %-21s | %7s | %8s | %10s | %9s | %8s | %10s | %15s | %6s | %4s |\n", "file", "size", "store",
                "store wall", "SimpleIni", "inih", "store/inih", "store/SimpleIni", "growth", "heap");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(23, '-').c_str(), std::string(9, '-').c_str(),
                std::string(10, '-').c_str(), std::string(12, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(12, '-').c_str(), std::string(17, '-').c_str(),
                std::string(8, '-').c_str(), std::string(6, '-').c_str());
    for (const BenchFile& benchFile : BenchFiles) {
        const FileResult& r = Results[benchFile.label];
        std::string growth = benchFile.quarter == nullptr ? "" : FormatRatio(r.micros[0], Results[benchFile.quarter].micros[0]);
        std::printf("| %-21s | %7s | %8s | %10s | %9s | %8s | %10s | %15s | %6s | %4s |\n", benchFile.label,
                    FormatSize(r.bytes).c_str(), FormatTime(r.micros[0]).c_str(),
                    FormatTime(r.storeWallMicros).c_str(), FormatTime(r.micros[1]).c_str(),
                    FormatTime(r.micros[2]).c_str(), FormatRatio(r.micros[0], r.micros[2]).c_str(),
                    FormatRatio(r.micros[0], r.micros[1]).c_str(), growth.c_str(),
                    FormatRatio(static_cast<double>(r.heapPeak), static_cast<double>(r.bytes), 1).c_str());
    }
    const FileResult& small = Results[BenchFiles[0].label];
    double folderSync = 0;
    double sync = MeasureSync(small.path, &folderSync);
    double inMemory = MeasureInMemory(small.path);
    std::printf("\nThe store's save syncs the file to disk, and the folder after the rename. For the default\n"
                "file those syncs alone take %s and %s (measured apart, best of 50), against the store's %s\n"
                "of processor time and %s of wall-clock time; parsing the file from memory, setting a value\n"
                "and releasing the store take %.1f us.\n"
                "inih reads lines of at most 200 bytes, so on the long-texts file it parses less.\n",
                FormatTime(sync).c_str(), FormatTime(folderSync).c_str(), FormatTime(small.micros[0]).c_str(),
                FormatTime(small.storeWallMicros).c_str(), inMemory);
}

}  // namespace

int main(int argc, char** argv)
{
    // Keep released memory in the process: otherwise the C library hands the blocks of a large
    // store back to the system at every release, and each run then pays for mapping fresh
    // memory again, which swamps the work measured at the larger sizes.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    int number = 0;
    for (const BenchFile& benchFile : BenchFiles) {
        FileResult& result = Results[benchFile.label];
        result.path = GenerateFile(benchFile, number++);
        result.bytes = static_cast<long long>(fs::file_size(result.path));
        result.heapPeak = MeasureHeapPeak(result.path);
        for (Library library : {Library::Store, Library::SimpleIni, Library::Inih}) {
            std::string name = std::string(benchFile.label) + "/" + LibraryNames[static_cast<int>(library)];
            benchmark::RegisterBenchmark(name.c_str(), MeasureRun, std::string(benchFile.label), library)
                ->Unit(benchFile.shape == Shape::DefaultFile ? benchmark::kMicrosecond : benchmark::kMillisecond);
        }
    }
    const std::string before = MachineAndLoad();
    CollectingReporter reporter;
    for (int round = 0; round < Rounds; ++round) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    PrintTable();
    std::printf("Before: %s\nAfter: %s\n", before.c_str(), MachineAndLoad().c_str());
    benchmark::Shutdown();
    std::vector<OneShotFile> oneShotFiles;
    for (const BenchFile& benchFile : BenchFiles) {
        const FileResult& result = Results[benchFile.label];
        oneShotFiles.push_back(OneShotFile{benchFile.label, result.path, result.bytes,
                                           benchFile.quarter == nullptr ? "" : benchFile.quarter});
    }
    PrintOneShotTable(oneShotFiles, OneShotPairs);
    for (const BenchFile& benchFile : BenchFiles) {
        if (benchFile.shape != Shape::DefaultFile) {
            std::remove(Results[benchFile.label].path.c_str());
        }
    }
    return 0;
}
