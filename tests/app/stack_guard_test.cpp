// setup.exe's stack guard (app/stack_guard.cpp), through the stand-in program stack_smasher that
// is built with it: a new guard value for every run and for every derivation within a run, and
// an overrun ends the program at once with the system's code for it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/other_process.h"

namespace {

// Runs stack_smasher with those arguments and gives its exit code (STILL_ACTIVE after 10 s, or
// with a failure and the system's reason when it did not start).
DWORD RunSmasher(const std::string& arguments)
{
    std::string commandLine = std::string("\"") + ZORBAX_STACK_SMASHER + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(ZORBAX_STACK_SMASHER, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "stack_smasher did not start: " << ErrorReason(error);
        return STILL_ACTIVE;
    }
    return WaitForExit(process, 10000);
}

// The guard values of one run of the stand-in program: the one it runs with, then two derived
// after it one after the other in the same thread and place.
std::vector<uint64_t> GuardsOfOneRun()
{
    char file[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, file);
    const std::string path = std::string(file) + "zorbax-guard-" + std::to_string(GetCurrentProcessId()) + ".txt";
    EXPECT_EQ(RunSmasher("guard 0 \"" + path + "\""), 0u);
    std::ifstream text(path);
    std::vector<uint64_t> guards;
    for (std::string hex; text >> hex;) guards.push_back(std::stoull(hex, nullptr, 16));
    text.close();
    DeleteFileA(path.c_str());
    return guards;
}

TEST(StackGuardTest, EachRunHasANewGuardEndingInAZeroByte)
{
    const std::vector<uint64_t> first = GuardsOfOneRun();
    const std::vector<uint64_t> second = GuardsOfOneRun();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first[0], 0u);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(first[0] & 0xFF, 0u);
    EXPECT_EQ(second[0] & 0xFF, 0u);
}

// The process, the thread and the addresses are the same for two guards derived in one place of
// one thread: only the clocks can tell them apart, so they must be in the mix.
TEST(StackGuardTest, TwoGuardsDerivedInOnePlaceOfOneThreadDiffer)
{
    const std::vector<uint64_t> guards = GuardsOfOneRun();
    ASSERT_EQ(guards.size(), 3u);
    EXPECT_NE(guards[1], guards[2]);
    EXPECT_EQ(guards[1] & 0xFF, 0u);
    EXPECT_EQ(guards[2] & 0xFF, 0u);
}

TEST(StackGuardTest, AnOverrunEndsTheProgramAtOnce)
{
    struct Case { const char* arguments; DWORD exitCode; };
    constexpr Case cases[] = {
        {"frame 16", 0},
        {"frame 64", STATUS_STACK_BUFFER_OVERRUN},
        {"checked 16", 0},
        {"checked 64", STATUS_STACK_BUFFER_OVERRUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(RunSmasher(c.arguments), c.exitCode);
    }
}

}  // namespace
