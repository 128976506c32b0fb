// The tool in the game folders players have: named in any script, with a path near or past the
// length limit, with a zorbax.cfg that is a link to a file elsewhere, or one that another
// program holds for a moment while the tool saves.
#include "tests/dialogs/harness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "tests/fixtures/game_folder_names.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SavedText = "Configuration saved.";
constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";
constexpr const char* GameRecord = "zorbax-started.txt";
constexpr const char* GameFile = "[Screen Setup]\r\nShadows = 0\r\n\r\n[Multiplayer]\r\nPlayerName = \"Rook\"\r\n";

using GameFolderTest = DialogTest;

// Starts the run of the tool afresh in the current folder: no store, the state of a program
// start, the file loaded when there is one.
void StartTheTool()
{
    if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    SetDefaultBindings();
    Config.AppInstance = GetModuleHandleA(nullptr);
    LoadConfig();
}

INT_PTR RunMain(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_MAIN, MainDialogProc, steps);
}

// Sets the screen width as the Music, Sound and Video dialog would.
UserStep ChangeTheWidth(int32_t width)
{
    return Check(Main, [width](HWND) {
        Config.ScreenWidth = width;
        Config.ConfigChanged = 1;
    });
}

// The player presses Save Configuration and reads "Configuration saved.".
std::vector<UserStep> SaveAndConfirm()
{
    return {Click(Main, IDC_SAVE_CONFIGURATION), AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK)};
}

// The two saves of a player's session: the first creates zorbax.cfg, the second, after a
// change, replaces it. The file then holds the change and the game's own entries.
void SaveTwice()
{
    StartTheTool();
    std::vector<UserStep> steps = SaveAndConfirm();
    steps.push_back(ChangeTheWidth(1024));
    for (const UserStep& step : SaveAndConfirm()) steps.push_back(step);
    steps.push_back(Click(Main, IDC_EXIT));
    EXPECT_EQ(RunMain(steps), 0);
    const std::string saved = DialogTest::ReadTextFile(ConfigFileName);
    EXPECT_NE(saved.find("ScreenWidth = 1024\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Shadows = 1\r\n"), std::string::npos) << saved;
}

// Number of files and folders in the folder.
long FilesIn(const fs::path& folder)
{
    return static_cast<long>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Every save the player makes works in a game folder of any name: the file is created, then
// replaced, a hidden one stays hidden, and a read-only one is refused with the system's reason.
TEST_F(GameFolderTest, SavesWorkInAGameFolderOfAnyName)
{
    for (const GameFolderName& game : GameFolderNames) {
        SCOPED_TRACE(game.what);
        EnterGameFolder(game.name);
        SaveTwice();
        EXPECT_EQ(FilesIn("."), 1) << "more than zorbax.cfg";

        ASSERT_TRUE(SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_HIDDEN));
        StartTheTool();
        std::vector<UserStep> steps = {ChangeTheWidth(800)};
        for (const UserStep& step : SaveAndConfirm()) steps.push_back(step);
        steps.push_back(Click(Main, IDC_EXIT));
        EXPECT_EQ(RunMain(steps), 0);
        EXPECT_NE(GetFileAttributesA(ConfigFileName) & FILE_ATTRIBUTE_HIDDEN, 0u);

        ASSERT_TRUE(SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_READONLY));
        const std::string before = ReadTextFile(ConfigFileName);
        StartTheTool();
        EXPECT_EQ(RunMain({
                      ChangeTheWidth(640),
                      Click(Main, IDC_SAVE_CONFIGURATION),
                      AnswerMessage(SaveCaption, SaveFailedText(ERROR_ACCESS_DENIED).c_str(), IDOK, IDI_HAND),
                      Click(Main, IDC_EXIT),
                      AnswerMessage(SaveCaption, SaveNowText, IDNO),
                  }),
                  0);
        EXPECT_EQ(ReadTextFile(ConfigFileName), before);
        SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    }
}

// "Save and Run Zorbax" saves and starts the game in a game folder of any name.
TEST_F(GameFolderTest, SaveAndRunStartsTheGameInAGameFolderOfAnyName)
{
    for (const GameFolderName& game : GameFolderNames) {
        SCOPED_TRACE(game.what);
        EnterGameFolder(game.name);
        CopyGameHere();
        Config = ConfigState{};
        const int exitCode = static_cast<int>(RunScript({Click(Main, IDC_SAVE_AND_RUN)}, [] {
            return static_cast<INT_PTR>(SetupMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL));
        }));
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(FileIsHere(ConfigFileName));
        std::string record;
        for (int tick = 0; tick < 200 && record.empty(); ++tick) {
            Sleep(50);
            record = ReadTextFile(GameRecord);
        }
        EXPECT_NE(record.find("\nfolder: " + CurrentFolderText() + "\n"), std::string::npos) << record;
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    }
}

// Makes nested folders in the current folder so that the full path of zorbax.cfg in the
// innermost one is length characters long, and makes that one current.
void EnterFolderForFileOfLength(size_t length)
{
    const size_t fileLength = std::string("\\zorbax.cfg").size();
    fs::path game = fs::current_path();
    while (game.native().size() + fileLength < length) {
        const size_t room = length - fileLength - game.native().size() - 1;
        game /= std::string(std::min<size_t>(room, 100), 'd');
    }
    fs::create_directories(game);
    ASSERT_TRUE(SetCurrentDirectoryW(game.c_str()));
    ASSERT_EQ((game / ConfigFileName).native().size(), length);
}

// The temporary file of a save has a longer name than zorbax.cfg: a file whose temporary file is
// just at the length limit, one a few characters under it, one just at it and one past it are
// all replaced (the tests hold every path to the limit as Windows does, which Wine does not).
TEST_F(GameFolderTest, SavesWorkWhereThePathIsLong)
{
    for (size_t length : {size_t{233}, size_t{256}, size_t{260}, size_t{300}}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(CreateDirectoryA(std::to_string(length).c_str(), nullptr));
        ASSERT_TRUE(SetCurrentDirectoryA(std::to_string(length).c_str()));
        EnterFolderForFileOfLength(length);
        SaveTwice();
        EXPECT_EQ(FilesIn("."), 1) << "more than zorbax.cfg";
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    }
}

// A zorbax.cfg that is a link to the player's file in another folder, or on another file system:
// the save changes that file, the link stays a link, and nothing is left in either folder.
TEST_F(GameFolderTest, ALinkedFileIsUpdatedWhereItLives)
{
    const fs::path here = fs::current_path();
    fs::create_directories(here / "dotfiles");
    fs::create_directories(here / "other disk");
    const bool mounted = MountNotedFileSystem(here / "other disk");
    std::vector<fs::path> reals = {here / "dotfiles" / "zorbax.cfg"};
    if (mounted) {
        reals.push_back(here / "other disk" / "zorbax.cfg");
    } else {
        std::printf("[   NOTE   ] cannot mount a tmpfs here: a link to another file system is not tried\n");
    }
    for (const fs::path& real : reals) {
        SCOPED_TRACE(real.parent_path().filename().string());
        std::ofstream(real, std::ios::binary) << GameFile;
        const fs::path game = here / ("game beside " + real.parent_path().filename().string());
        fs::create_directories(game);
        ASSERT_TRUE(MakeNotedLink(real, game / ConfigFileName));
        ASSERT_TRUE(SetCurrentDirectoryW(game.c_str()));
        StartTheTool();
        std::vector<UserStep> steps = {ChangeTheWidth(800)};
        for (const UserStep& step : SaveAndConfirm()) steps.push_back(step);
        steps.push_back(ChangeTheWidth(1024));
        for (const UserStep& step : SaveAndConfirm()) steps.push_back(step);
        steps.push_back(Click(Main, IDC_EXIT));
        EXPECT_EQ(RunMain(steps), 0);

        std::ifstream file(real, std::ios::binary);
        std::ostringstream saved;
        saved << file.rdbuf();
        EXPECT_EQ(saved.str().rfind("[Screen Setup]\r\nShadows = 0\r\n", 0), 0u) << saved.str();
        EXPECT_NE(saved.str().find("ScreenWidth = 1024\r\n"), std::string::npos);
        EXPECT_NE(saved.str().find("PlayerName = \"Rook\"\r\n"), std::string::npos);
        EXPECT_TRUE(IsSymbolicLink(game / ConfigFileName));
        EXPECT_EQ(FilesIn(game), 1);
        EXPECT_EQ(FilesIn(real.parent_path()), 1);
        ASSERT_TRUE(SetCurrentDirectoryW(here.c_str()));
    }
}

// Holds zorbax.cfg as a scanner or a sync client would: reading, sharing reading only.
HANDLE HoldTheFile()
{
    HANDLE holder = CreateFileA(ConfigFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(holder, INVALID_HANDLE_VALUE);
    return holder;
}

// How often the save asked whether it may take zorbax.cfg's place.
int Probes = 0;
void CountAProbe()
{
    ++Probes;
}

// The other program's hold of zorbax.cfg, and its letting go at the moment the fault switch names.
HANDLE Holder = INVALID_HANDLE_VALUE;
void LetGoOfTheFile()
{
    CloseHandle(Holder);
    Holder = INVALID_HANDLE_VALUE;
}

// Another program holds zorbax.cfg for a moment while the player saves: the save waits for it
// and goes through (the hold ends at the save's third ask whether it may take the file's place,
// whatever the clock says). A hold that lasts fails after the save's last retry with the
// system's reason, and the file stays as it was. The tries are counted through the fault switch.
TEST_F(GameFolderTest, ASaveRidesOutAFileHeldForAMoment)
{
    WriteTextFile(ConfigFileName, GameFile);
    StartTheTool();
    Holder = HoldTheFile();
    ArmFileFault(FileFault{FileStep::Probe, 2, 0, 1, LetGoOfTheFile});
    EXPECT_EQ(RunMain({
                  ChangeTheWidth(1024),
                  Click(Main, IDC_SAVE_CONFIGURATION),
                  AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
                  Click(Main, IDC_EXIT),
              }),
              0);
    EXPECT_TRUE(FileFaultsSpent()) << "the save did not wait for the file";
    if (Holder != INVALID_HANDLE_VALUE) LetGoOfTheFile();
    EXPECT_NE(ReadTextFile(ConfigFileName).find("ScreenWidth = 1024\r\n"), std::string::npos);

    const std::string before = ReadTextFile(ConfigFileName);
    HANDLE holder = HoldTheFile();
    Probes = 0;
    ArmFileFault(FileFault{FileStep::Probe, 0, 0, 1000, CountAProbe});
    EXPECT_EQ(RunMain({
                  ChangeTheWidth(800),
                  Click(Main, IDC_SAVE_CONFIGURATION),
                  AnswerMessage(SaveCaption, SaveFailedText(ERROR_SHARING_VIOLATION).c_str(), IDOK, IDI_HAND),
                  Click(Main, IDC_EXIT),
                  AnswerMessage(SaveCaption, SaveNowText, IDNO),
              }),
              0);
    CloseHandle(holder);
    EXPECT_EQ(Probes, 1 + HoldRetries) << "the save did not wait for the file as long as it should";
    EXPECT_EQ(ReadTextFile(ConfigFileName), before);
    EXPECT_EQ(FilesIn("."), 1) << "more than zorbax.cfg";
}

}  // namespace
