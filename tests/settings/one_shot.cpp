// The one-shot table of the settings benchmark; see one_shot.h. The jobs are store_once,
// floor_once and simpleini_once beside this program: the floor is the least any load and save
// must do (inih's parse, then the file's bytes copied to a new file, synced and renamed into
// place); SimpleIni does not sync.
#include "tests/settings/one_shot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The jobs, in the order of a round; the next round runs them the other way round.
enum class Job { Store, Floor, SimpleIni };
constexpr Job Jobs[] = {Job::Store, Job::Floor, Job::SimpleIni};
constexpr const char* JobPrograms[] = {ZORBAX_STORE_ONCE, ZORBAX_FLOOR_ONCE, ZORBAX_SIMPLEINI_ONCE};
constexpr const char* JobNames[] = {"store", "floor", "simpleini"};

// What one run of a job took: wall-clock and processor time (user and system), milliseconds.
struct RunTimes {
    double wall;
    double processor;
};

// Milliseconds of a rusage time.
double Milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Runs the program with its arguments as a process and waits for it; its times. The output file
// is the job's own, so every job reads the same input and replaces a file it wrote before.
RunTimes RunProcess(std::vector<std::string> arguments, std::string* output = nullptr)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr && pipe(pipeEnds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "could not start %s\n", argv[0]);
        std::exit(1);
    }
    if (output != nullptr && pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
            output->append(buffer, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed on %s\n", argv[0], argv[1]);
        std::exit(1);
    }
    return RunTimes{wall.count(), Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

// The output path of a job.
std::string OutputOf(Job job)
{
    return "/tmp/zorbax-once-" + std::to_string(getpid()) + "-" + JobNames[static_cast<int>(job)] + ".cfg";
}

// The median of the values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians of one file: wall time per job, and the store's processor time and heap per byte.
struct OneShotResult {
    double wall[3];
    double storeProcessor;
    double heapPerByte;
};

// Runs the jobs on the file in turns and gives the medians.
OneShotResult MeasureFile(const OneShotFile& file, int pairs)
{
    std::vector<double> walls[3];
    std::vector<double> storeProcessor;
    for (int round = 0; round <= pairs; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            Job job = Jobs[round % 2 == 0 ? turn : 2 - turn];
            RunTimes times = RunProcess({JobPrograms[static_cast<int>(job)], file.path, OutputOf(job)});
            if (round == 0) {
                continue;  // the first round brings the programs and the file into the cache
            }
            walls[static_cast<int>(job)].push_back(times.wall);
            if (job == Job::Store) {
                storeProcessor.push_back(times.processor);
            }
        }
    }
    std::string heap;
    RunProcess({ZORBAX_STORE_ONCE, file.path, OutputOf(Job::Store), "--heap"}, &heap);
    OneShotResult result{{Median(walls[0]), Median(walls[1]), Median(walls[2])}, Median(storeProcessor),
                         std::stod(heap) / static_cast<double>(file.bytes)};
    for (Job job : Jobs) {
        std::remove(OutputOf(job).c_str());
    }
    return result;
}

// A time in milliseconds as "12.3 ms" or "123 ms".
std::string FormatMilliseconds(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), milliseconds < 100 ? "%.1f ms" : "%.0f ms", milliseconds);
    return text;
}

// A ratio as "1.23x".
std::string FormatRatio(double numerator, double denominator)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2fx", numerator / denominator);
    return text;
}

// The first line of a file, or "".
std::string FirstLineOf(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The processor's model name from /proc/cpuinfo, or "".
std::string ProcessorModel()
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("model name", 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "";
}

}  // namespace

std::string MachineAndLoad()
{
    std::istringstream load(FirstLineOf("/proc/loadavg"));
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    return ProcessorModel() + ", " + std::to_string(std::thread::hardware_concurrency()) +
           " processors; load average " + one + " " + five + " " + fifteen;
}

void PrintOneShotTable(const std::vector<OneShotFile>& files, int pairs)
{
    std::printf("\nOne-shot runs, each job a process of its own: load, set one value, save (the store syncs),\n"
                "end; files from the page cache. floor: inih's parse, then the file's bytes copied to a new\n"
                "file, synced and renamed into place, the folder synced. Medians of %d runs each, the jobs\n"
                "in turns; wall-clock time. store cpu: its processor time. heap: the store's heap right after\n"
                "the load, per byte of file. growth: against the file with a quarter of the entries.\n",
                pairs);
    std::printf("Before: %s\n\n", MachineAndLoad().c_str());
    std::printf("| %-21s | %7s | %8s | %8s | %9s | %11s | %15s | %6s | %9s | %4s |\n", "file", "size", "store",
                "floor", "SimpleIni", "store/floor", "store/SimpleIni", "growth", "store cpu", "heap");
    std::printf("|-----------------------|---------|----------|----------|-----------|-------------|"
                "-----------------|--------|-----------|------|\n");
    std::map<std::string, OneShotResult> results;
    for (const OneShotFile& file : files) {
        const OneShotResult r = MeasureFile(file, pairs);
        results[file.label] = r;
        std::string growth = file.quarter.empty() ? "" : FormatRatio(r.wall[0], results[file.quarter].wall[0]);
        char size[32];
        std::snprintf(size, sizeof(size), file.bytes < 100000 ? "%.1f KB" : "%.1f MB",
                      static_cast<double>(file.bytes) / (file.bytes < 100000 ? 1e3 : 1e6));
        char heap[16];
        std::snprintf(heap, sizeof(heap), "%.1fx", r.heapPerByte);
        std::printf("| %-21s | %7s | %8s | %8s | %9s | %11s | %15s | %6s | %9s | %4s |\n", file.label.c_str(), size,
                    FormatMilliseconds(r.wall[0]).c_str(), FormatMilliseconds(r.wall[1]).c_str(),
                    FormatMilliseconds(r.wall[2]).c_str(), FormatRatio(r.wall[0], r.wall[1]).c_str(),
                    FormatRatio(r.wall[0], r.wall[2]).c_str(), growth.c_str(),
                    FormatMilliseconds(r.storeProcessor).c_str(), heap);
        std::fflush(stdout);
    }
    std::printf("After: %s\n", MachineAndLoad().c_str());
}
