// The game start after "Save and Run Zorbax", the fatal-error box and the parser's messages on
// standard output, under Wine with a real stand-in game and real message boxes answered as a
// player would.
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
#include "tests/app/output_pipe.h"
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
        const DWORD error = GetLastError();
        ADD_FAILURE() << "setup.exe did not start: " << ErrorReason(error);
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

// The messages the parser prints for a zorbax.cfg of that many lines, each "9 is no name".
constexpr int MalformedLines = 50000;
constexpr const char* LastMessage = "Illegal character (ASCII 57) on line 50000.\n";

// Writes a zorbax.cfg of MalformedLines malformed lines into the current folder.
void WriteMalformedConfig()
{
    std::string text;
    for (int line = 0; line < MalformedLines; ++line) text += "9 is no name\r\n";
    std::ofstream("zorbax.cfg", std::ios::binary) << text;
}

// Starts program with those arguments and its standard output and error on output; null
// handles, and a failure with the system's reason, when it did not start.
PROCESS_INFORMATION StartWithOutputOn(const char* program, const std::string& arguments, HANDLE output)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    std::string commandLine = std::string("\"") + program + "\" " + arguments;
    if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << program << " did not start: " << ErrorReason(error);
        return PROCESS_INFORMATION{};
    }
    return process;
}

// Waits up to 60 s for setup.exe's main dialog, calls atMainDialog once it shows (or not), then
// closes the dialog and waits for the program's end. Whether the dialog showed.
template <typename AtMainDialog>
bool CloseMainDialogOnceShown(const PROCESS_INFORMATION& process, AtMainDialog atMainDialog)
{
    const HWND main = WaitForProcessWindow(process.dwProcessId, "Zorbax Configuration", 60000);
    atMainDialog();
    if (main != nullptr) PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitForExit(process, 15000);
    return main != nullptr;
}

// What a program wrote to its standard output on a pipe: in how many writes, and for setup.exe
// what of it was there when its main dialog showed.
struct OutputSeen {
    bool ran;
    std::string byMainDialog;
    std::string all;
    int writes;
};

// Runs setup.exe on the current folder with its standard output on a pipe.
OutputSeen RunSetupWithOutputOnPipe()
{
    OutputSeen seen{false, "", "", 0};
    OutputPipe pipe;
    if (!pipe.Ready()) return seen;
    const PROCESS_INFORMATION process = StartWithOutputOn(ZORBAX_SETUP_PROGRAM, "", pipe.Writer());
    pipe.CloseWriter();
    if (process.hProcess == nullptr) return seen;
    seen.ran = CloseMainDialogOnceShown(process, [&] { seen.writes = pipe.ReadWrites(seen.byMainDialog, false); });
    seen.all = seen.byMainDialog;
    seen.writes += pipe.ReadWrites(seen.all, true);
    return seen;
}

// Runs the start-up probe with those arguments and its standard output on a pipe.
OutputSeen RunProbeWithOutputOnPipe(const std::string& arguments)
{
    OutputSeen seen{false, "", "", 0};
    OutputPipe pipe;
    if (!pipe.Ready()) return seen;
    const PROCESS_INFORMATION process = StartWithOutputOn(ZORBAX_STARTUP_PROBE, arguments, pipe.Writer());
    pipe.CloseWriter();
    if (process.hProcess == nullptr) return seen;
    seen.ran = WaitForExit(process, 15000) == 0;
    seen.writes = pipe.ReadWrites(seen.all, true);
    return seen;
}

// The most writes that bytes of output may take: a few large ones, never the 4 KB that standard
// output on a pipe or a file buffers by default, nor a write for each line.
size_t FewWritesFor(size_t bytes)
{
    constexpr size_t SmallestWrite = 16 * 1024;
    return bytes / SmallestWrite + 1;
}

} // namespace

// A zorbax.cfg of many malformed lines: every message of the parser is out before the main
// dialog shows, with standard output on a file.
TEST_F(LaunchTest, ManyMalformedLinesAreAllOutBeforeTheMainDialog)
{
    WriteMalformedConfig();
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileA("output.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const PROCESS_INFORMATION process = StartWithOutputOn(ZORBAX_SETUP_PROGRAM, "", file);
    CloseHandle(file);
    ASSERT_NE(process.hProcess, nullptr) << "setup.exe did not start";
    std::string byMainDialog;
    const bool showed = CloseMainDialogOnceShown(process, [&] {
        std::ostringstream bytes;
        bytes << std::ifstream("output.txt", std::ios::binary).rdbuf();
        byMainDialog = bytes.str();
    });
    EXPECT_TRUE(showed) << "no main dialog";
    EXPECT_EQ(std::count(byMainDialog.begin(), byMainDialog.end(), '\n'), MalformedLines);
    EXPECT_NE(byMainDialog.find(LastMessage), std::string::npos);
}

// The start-up gives standard output a large buffer: lines written one call each go out in a
// few large writes, not in the 4 KB writes of the default buffer nor one a line.
TEST_F(LaunchTest, StartUpBuffersStandardOutputInLargeWrites)
{
    const OutputSeen seen = RunProbeWithOutputOnPipe("output 20000");
    ASSERT_TRUE(seen.ran) << "the probe did not run to its end";
    EXPECT_EQ(std::count(seen.all.begin(), seen.all.end(), '\n'), 20000);
    EXPECT_LE(static_cast<size_t>(seen.writes), FewWritesFor(seen.all.size()))
        << seen.all.size() << " bytes in " << seen.writes << " writes";
}

// The parser's messages for a zorbax.cfg of many malformed lines go out in a few large writes,
// all before the main dialog shows: under Wine every write is slow on a console, a character
// device or a pipe, and a write a line holds the dialog up. (A formatted print straight to
// standard output would be a write a line: mingw-w64's printf feeds the C library byte by byte,
// and Wine's flushes at every line end.)
TEST_F(LaunchTest, ManyMalformedLinesGoOutInAFewLargeWritesBeforeTheMainDialog)
{
    WriteMalformedConfig();
    const OutputSeen seen = RunSetupWithOutputOnPipe();
    ASSERT_TRUE(seen.ran) << "no main dialog";
    EXPECT_EQ(std::count(seen.byMainDialog.begin(), seen.byMainDialog.end(), '\n'), MalformedLines);
    EXPECT_NE(seen.byMainDialog.find(LastMessage), std::string::npos);
    EXPECT_EQ(seen.all, seen.byMainDialog) << "written after the main dialog showed";
    EXPECT_LE(static_cast<size_t>(seen.writes), FewWritesFor(seen.all.size()))
        << seen.all.size() << " bytes in " << seen.writes << " writes";
}
