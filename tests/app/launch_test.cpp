// The game start after "Save and Run Zorbax" and the fatal-error box, under Wine with a real
// stand-in game and real message boxes answered as a player would.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "tests/app/message_box_answer.h"
#include "tests/app/other_process.h"
#include "tests/fixtures/game_folder_names.h"

namespace {

constexpr const char* RecordFile = "zorbax-started.txt";

// Runs each test in a fresh temporary folder, the current folder of the tool and the game.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        previousFolder = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("zorbax-app-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previousFolder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path previousFolder;
    std::filesystem::path folder;
};

// The current folder as the system writes it.
std::string CurrentFolder()
{
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof(folder), folder);
    return folder;
}

// Waits up to 15 s for the stand-in game's record and returns it ("" when it never came).
std::string WaitForRecord()
{
    for (int tick = 0; tick < 300; ++tick) {
        std::ifstream file(RecordFile, std::ios::binary);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
        Sleep(50);
    }
    return "";
}

TEST_F(LaunchTest, StartsTheGameWithNoArgumentsInTheToolsFolderWithoutWaiting)
{
    ASSERT_TRUE(CopyFileA(ZORBAX_STAND_IN_GAME, "zorbax.exe", FALSE));
    std::ofstream("zorbax-hold").close();   // keeps the game running until the test lets go

    EXPECT_EQ(StartGame(), 0);
    EXPECT_FALSE(std::filesystem::exists(RecordFile)) << "the tool waited for the game";

    std::filesystem::remove("zorbax-hold");
    const std::string record = WaitForRecord();
    EXPECT_NE(record.find("\narguments: 0\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\nfolder: " + CurrentFolder() + "\n"), std::string::npos) << record;
}

// The game is started from the current folder only: one found along the path is not started.
TEST_F(LaunchTest, MissingGameShowsTheFailureBoxAndGivesOne)
{
    std::filesystem::create_directory("on-path");
    ASSERT_TRUE(CopyFileA(ZORBAX_STAND_IN_GAME, "on-path\\zorbax.exe", FALSE));
    char oldPath[32767] = "";
    GetEnvironmentVariableA("PATH", oldPath, sizeof(oldPath));
    SetEnvironmentVariableA("PATH", (CurrentFolder() + "\\on-path;" + oldPath).c_str());

    auto answer = std::async(std::launch::async, AnswerMessageBox, "Failure starting game");
    EXPECT_EQ(StartGame(), 1);
    SetEnvironmentVariableA("PATH", oldPath);
    const AnsweredBox box = answer.get();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, "Failed starting VORNIX.EXE.");
    EXPECT_TRUE(box.showsErrorIcon);
}

TEST_F(LaunchTest, FatalErrorIsShownInAnErrorBox)
{
    auto answer = std::async(std::launch::async, AnswerMessageBox, "Zorbax Setup");
    ShowFatalError("Failed reading 12 bytes.\n");
    const AnsweredBox box = answer.get();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text.find("Failed reading 12 bytes."), 0u) << box.text;
    EXPECT_TRUE(box.showsErrorIcon);
}

// Runs setup.exe with arguments it must ignore, answers the box with the tool's caption and
// gives the box and the exit code (99 when the program did not end in time).
struct SetupRun {
    AnsweredBox box;
    DWORD exitCode;
};
SetupRun RunSetupAnsweringItsBox()
{
    std::string commandLine = std::string("\"") + ZORBAX_SETUP_PROGRAM + "\" /reset --config other.cfg";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(ZORBAX_SETUP_PROGRAM, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "setup.exe did not start";
        return SetupRun{AnsweredBox{}, 99};
    }
    SetupRun run{AnswerMessageBox("Zorbax Setup"), 99};
    run.exitCode = WaitForExit(process, 15000);
    return run;
}

// The whole program: a "zorbax.cfg" that is there but cannot be read (a folder in its place, or
// the file held open without sharing by the running game) ends setup.exe at the load with the
// store's message in a box and exit code 1, and the file stays as it was. (Icon handles belong
// to their process, so the icon is checked in-process by the test above.)
TEST_F(LaunchTest, SetupShowsAFatalLoadErrorAndEndsWithOne)
{
    {
        SCOPED_TRACE("a folder in its place");
        std::filesystem::create_directories("zorbax.cfg/game");
        const SetupRun run = RunSetupAnsweringItsBox();
        ASSERT_TRUE(run.box.found);
        EXPECT_EQ(run.box.text.find("Failed opening zorbax.cfg for reading."), 0u) << run.box.text;
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(std::filesystem::is_directory("zorbax.cfg/game"));
        std::filesystem::remove_all("zorbax.cfg");
    }
    // Held open by the game, here and in game folders named in any script (setup.exe starts in
    // the test's current folder).
    std::vector<GameFolderName> places = {{"plain folder", u8"."}};
    places.insert(places.end(), std::begin(GameFolderNames), std::end(GameFolderNames));
    for (const GameFolderName& place : places) {
        SCOPED_TRACE(std::string("held open by the game, ") + place.what);
        const std::filesystem::path game = folder / place.name;
        std::filesystem::create_directories(game);
        std::filesystem::current_path(game);
        const std::string content = "[Screen Setup]\r\nScreenWidth = 800\r\n";
        std::ofstream("zorbax.cfg", std::ios::binary) << content;
        HANDLE holder = CreateFileA("zorbax.cfg", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        const SetupRun run = RunSetupAnsweringItsBox();
        CloseHandle(holder);
        ASSERT_TRUE(run.box.found);
        EXPECT_EQ(run.box.text.find("Failed opening zorbax.cfg for reading."), 0u) << run.box.text;
        EXPECT_EQ(run.exitCode, 1u);
        std::ostringstream bytes;
        bytes << std::ifstream("zorbax.cfg", std::ios::binary).rdbuf();
        EXPECT_EQ(bytes.str(), content);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
            << "something besides zorbax.cfg was left";
        std::filesystem::remove(game / "zorbax.cfg");
        std::filesystem::current_path(folder);
    }
}

} // namespace

namespace {

// A start of setup.exe with its standard output on the given handle: how long its main dialog
// took to show (milliseconds; -1 when it did not within 60 s), and the output written by then.
struct StartSeen {
    long long milliseconds;
    std::string outputByThen;
};
StartSeen StartSetupWithOutputOn(HANDLE output, const char* outputFile)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    std::string commandLine = std::string("\"") + ZORBAX_SETUP_PROGRAM + "\"";
    const ULONGLONG start = GetTickCount64();
    if (!CreateProcessA(ZORBAX_SETUP_PROGRAM, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "setup.exe did not start";
        return StartSeen{-1, ""};
    }
    const HWND main = WaitForProcessWindow(process.dwProcessId, "Zorbax Configuration", 60000);
    StartSeen seen{main != nullptr ? static_cast<long long>(GetTickCount64() - start) : -1, ""};
    if (outputFile != nullptr) {
        std::ostringstream bytes;
        bytes << std::ifstream(outputFile, std::ios::binary).rdbuf();
        seen.outputByThen = bytes.str();
    }
    if (main != nullptr) PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitForExit(process, 15000);
    return seen;
}

// An output handle the started program inherits.
HANDLE InheritableOutput(const wchar_t* path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_ALWAYS, 0, nullptr);
}

} // namespace

// A zorbax.cfg of 50,000 malformed lines: the parser's messages go out in a few large writes, so
// the main dialog shows hardly later than for a clean file with standard output on a character
// device (where Wine makes every write slow) as on a file, and every message is out before the
// dialog shows. The clean start is measured just before, so that a busy machine slows both.
TEST_F(LaunchTest, ManyMalformedLinesDoNotHoldUpTheMainDialog)
{
    constexpr int Lines = 50000;
    std::ofstream("zorbax.cfg", std::ios::binary) << "[Screen Setup]\r\nScreenWidth = 800\r\n";
    HANDLE clean = InheritableOutput(L"Z:\\dev\\null");
    ASSERT_NE(clean, INVALID_HANDLE_VALUE);
    const StartSeen cleanStart = StartSetupWithOutputOn(clean, nullptr);
    CloseHandle(clean);
    EXPECT_GE(cleanStart.milliseconds, 0) << "no main dialog";

    std::string text;
    for (int line = 0; line < Lines; ++line) text += "9 is no name\r\n";
    std::ofstream("zorbax.cfg", std::ios::binary) << text;

    HANDLE file = InheritableOutput(L"output.txt");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const StartSeen toFile = StartSetupWithOutputOn(file, "output.txt");
    CloseHandle(file);
    EXPECT_GE(toFile.milliseconds, 0) << "no main dialog";
    EXPECT_EQ(std::count(toFile.outputByThen.begin(), toFile.outputByThen.end(), '\n'), Lines);
    EXPECT_NE(toFile.outputByThen.find("Illegal character (ASCII 57) on line 50000.\n"), std::string::npos);

    HANDLE device = InheritableOutput(L"Z:\\dev\\null");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    const StartSeen toDevice = StartSetupWithOutputOn(device, nullptr);
    CloseHandle(device);
    EXPECT_GE(toDevice.milliseconds, 0) << "no main dialog";
    EXPECT_LT(toDevice.milliseconds - cleanStart.milliseconds, 2000);
    std::printf("[   NOTE   ] main dialog after %lld ms with output on a file, %lld ms on a character device, "
                "%lld ms for a clean file\n",
                toFile.milliseconds, toDevice.milliseconds, cleanStart.milliseconds);
}
