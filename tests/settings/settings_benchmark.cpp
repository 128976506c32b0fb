// Load and save times of generated settings files, to show that both grow linearly with the
// number of entries: one section of many entries, and many sections of 100 entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

// Entries in each section of the many-sections file.
constexpr int EntriesPerSection = 100;

// A scratch path for this run's files.
std::string BenchmarkPath(const std::string& name)
{
    return (fs::temp_directory_path() / ("zorbax-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

// Writes a settings file of `sections` sections holding `entries` entries each.
std::string GenerateFile(int sections, int entries)
{
    std::string path = BenchmarkPath(std::to_string(sections) + "x" + std::to_string(entries) + ".cfg");
    std::ofstream file(path, std::ios::binary);
    for (int s = 0; s < sections; ++s) {
        file << "[Section " << s << "]\n";
        for (int e = 0; e < entries; ++e) {
            file << "Entry_" << e << " = \"value " << (s * entries + e) << "\"\n";
        }
        file << "\n";
    }
    return path;
}

// Loads the file over and over; the release of each store is not timed.
void MeasureLoad(benchmark::State& state, int sections, int entries)
{
    std::string path = GenerateFile(sections, entries);
    for (auto _ : state) {
        IniHandle handle = IniLoad(path.c_str());
        state.PauseTiming();
        IniFree(handle);
        state.ResumeTiming();
    }
    state.SetComplexityN(static_cast<int64_t>(sections) * entries);
    state.SetItemsProcessed(state.iterations() * sections * entries);
    std::remove(path.c_str());
}

// Saves a loaded store over and over.
void MeasureSave(benchmark::State& state, int sections, int entries)
{
    std::string path = GenerateFile(sections, entries);
    std::string saved = path + ".saved";
    IniHandle handle = IniLoad(path.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(IniSave(handle, saved.c_str()));
    }
    IniFree(handle);
    state.SetComplexityN(static_cast<int64_t>(sections) * entries);
    state.SetItemsProcessed(state.iterations() * sections * entries);
    std::remove(path.c_str());
    std::remove(saved.c_str());
}

void LoadOneSection(benchmark::State& state)
{
    MeasureLoad(state, 1, static_cast<int>(state.range(0)));
}

void SaveOneSection(benchmark::State& state)
{
    MeasureSave(state, 1, static_cast<int>(state.range(0)));
}

void LoadManySections(benchmark::State& state)
{
    MeasureLoad(state, static_cast<int>(state.range(0)), EntriesPerSection);
}

void SaveManySections(benchmark::State& state)
{
    MeasureSave(state, static_cast<int>(state.range(0)), EntriesPerSection);
}

}  // namespace

// Each size and four times it: linear growth shows as about four times the time.
BENCHMARK(LoadOneSection)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(SaveOneSection)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LoadManySections)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(SaveManySections)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Keep released memory in the process: otherwise the C library hands the blocks of a large
    // store back to the system at every release, and each load then pays the system's cost of
    // mapping fresh memory again, which swamps the store's own work at the larger sizes.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
