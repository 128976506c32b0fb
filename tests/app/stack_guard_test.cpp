// setup.exe's stack guard (app/stack_guard.cpp), through the stand-in program stack_smasher that
// is built with it: a new guard value for every run, and an overrun ends the program at once
// with the system's code for it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/app/other_process.h"

namespace {

// Runs stack_smasher with those arguments and gives its exit code (STILL_ACTIVE after 10 s).
DWORD RunSmasher(const std::string& arguments)
{
    std::string commandLine = std::string("\"") + ZORBAX_STACK_SMASHER + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(ZORBAX_STACK_SMASHER, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return STILL_ACTIVE;
    return WaitForExit(process, 10000);
}

// The guard value of one run of the stand-in program.
uint64_t GuardOfOneRun()
{
    char file[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, file);
    const std::string path = std::string(file) + "zorbax-guard-" + std::to_string(GetCurrentProcessId()) + ".txt";
    EXPECT_EQ(RunSmasher("guard 0 \"" + path + "\""), 0u);
    std::ifstream text(path);
    std::string hex;
    text >> hex;
    text.close();
    DeleteFileA(path.c_str());
    return hex.empty() ? 0 : std::stoull(hex, nullptr, 16);
}

TEST(StackGuardTest, EachRunHasANewGuardEndingInAZeroByte)
{
    const uint64_t first = GuardOfOneRun();
    const uint64_t second = GuardOfOneRun();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first & 0xFF, 0u);
    EXPECT_EQ(second & 0xFF, 0u);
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
