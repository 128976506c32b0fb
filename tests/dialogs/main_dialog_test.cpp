// The main dialog: its commands, the question on leaving, the icon, its place on the screen, the
// tab order and the failed saves.
#include "tests/dialogs/harness.h"

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "files/file_fault.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SoundVideo = "Music, Sound and Video";
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SavedText = "Configuration saved.";
constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";

using MainDialogTest = DialogTest;

INT_PTR RunMain(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_MAIN, MainDialogProc, steps);
}

// Forgets the file and the store of an earlier run in the same test.
void StartAgainWithoutFile()
{
    if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
    Config.ConfigHandle = -1;
    DeleteFileA(ConfigFileName);
}

// A folder in the place of zorbax.cfg: the file cannot be replaced, so every save fails.
void BlockTheFile()
{
    ASSERT_TRUE(CreateDirectoryA(ConfigFileName, nullptr));
}

// The icon of the dialog class, which every dialog of the program shows in its caption.
HICON DialogClassIcon(HWND dialog)
{
    return reinterpret_cast<HICON>(GetClassLongPtrA(dialog, GCLP_HICON));
}

// Takes the icon off the dialog class, where an earlier test's main dialog has put it.
void ClearDialogClassIcon()
{
    HWND probe = CreateWindowExA(0, WC_DIALOG, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    SetClassLongPtrA(probe, GCLP_HICON, 0);
    DestroyWindow(probe);
}

// The window stands in the middle of the work area of its screen.
void ExpectCentredOnTheScreen(HWND window)
{
    MONITORINFO screen = {};
    screen.cbSize = sizeof screen;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen);
    RECT frame = {};
    GetWindowRect(window, &frame);
    EXPECT_NEAR(frame.left + frame.right, screen.rcWork.left + screen.rcWork.right, 2);
    EXPECT_NEAR(frame.top + frame.bottom, screen.rcWork.top + screen.rcWork.bottom, 2);
}

// The main dialog puts the tool's icon on the dialog class, so it and the dialogs opened from
// it carry that icon; it opens centred, with the focus on Exit.
TEST_F(MainDialogTest, OpensCentredWithTheToolIconAndFocusOnExit)
{
    ClearDialogClassIcon();
    const HICON toolIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
    ASSERT_NE(toolIcon, nullptr);
    INT_PTR result = RunMain({
        Check(Main, [toolIcon](HWND dialog) {
            EXPECT_EQ(DialogClassIcon(dialog), toolIcon);
            ExpectCentredOnTheScreen(dialog);
            EXPECT_TRUE(HasFocus(dialog, IDC_EXIT));
        }),
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        Check(SoundVideo, [toolIcon](HWND dialog) { EXPECT_EQ(DialogClassIcon(dialog), toolIcon); }),
        Click(SoundVideo, IDOK),
        Click(Main, IDC_EXIT),
    });
    EXPECT_EQ(result, 0);
}

// Tab goes through the buttons in template order, back to Exit.
TEST_F(MainDialogTest, TabVisitsTheButtonsInTemplateOrder)
{
    std::vector<UserStep> steps = TabWalk(Main, {IDC_EXIT, IDC_MUSIC_SOUND_VIDEO, IDC_INPUT_DEVICES,
                                                 IDC_SAVE_CONFIGURATION, IDC_SAVE_AND_RUN});
    steps.push_back(Click(Main, IDC_EXIT));
    EXPECT_EQ(RunMain(steps), 0);
}

// Exit, Enter, Escape and the close box all leave the same way: at once when nothing changed,
// after the question otherwise, saving only on Yes; the game is never started.
TEST_F(MainDialogTest, EveryWayOutAsksOnlyAboutChanges)
{
    const std::vector<std::pair<const char*, UserStep>> ways = {
        {"Exit", Click(Main, IDC_EXIT)},
        {"Enter", PressEnter(Main)},
        {"Escape", PressEscape(Main)},
        {"close box", CloseBox(Main)},
    };
    struct Answer { const char* name; uint8_t changed; int button; bool saved; };
    constexpr Answer answers[] = {
        {"unchanged", 0, 0, false},
        {"changed, No", 1, IDNO, false},
        {"changed, Yes", 1, IDYES, true},
    };
    for (const auto& [wayName, way] : ways) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(wayName) + ", " + answer.name);
            StartAgainWithoutFile();
            Config.ConfigChanged = answer.changed;
            std::vector<UserStep> steps = {way};
            if (answer.button != 0) {
                steps.push_back(AnswerMessage(SaveCaption, SaveNowText, answer.button, IDI_QUESTION));
            }
            EXPECT_EQ(RunMain(steps), 0);
            EXPECT_EQ(FileIsHere(ConfigFileName), answer.saved);
            EXPECT_EQ(Config.LaunchGame, 0);
        }
    }
}

// Each press saves and confirms; the save clears ConfigChanged, so Exit then asks nothing.
TEST_F(MainDialogTest, SaveConfigurationSavesEachTimeAndClearsTheChange)
{
    Config.ConfigChanged = 1;
    INT_PTR result = RunMain({
        Click(Main, IDC_SAVE_CONFIGURATION),
        AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
        Check(Main, [](HWND) {
            EXPECT_EQ(Config.ConfigChanged, 0);
            EXPECT_TRUE(FileIsHere(ConfigFileName));
            DeleteFileA(ConfigFileName);
            Config.ConfigChanged = 1;
        }),
        Click(Main, IDC_SAVE_CONFIGURATION),
        AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
        Check(Main, [](HWND) {
            EXPECT_EQ(Config.ConfigChanged, 0);
            EXPECT_TRUE(FileIsHere(ConfigFileName));
        }),
        Click(Main, IDC_EXIT),
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Config.LaunchGame, 0);
}

TEST_F(MainDialogTest, SaveAndRunSavesUnchangedConfigurationWithoutAMessage)
{
    EXPECT_EQ(RunMain({Click(Main, IDC_SAVE_AND_RUN)}), 0);
    EXPECT_EQ(Config.LaunchGame, 1);
    EXPECT_EQ(Config.ConfigChanged, 0);
    EXPECT_NE(ReadTextFile(ConfigFileName).find("[KeyDefinitions]"), std::string::npos);
}

// A save that fails is reported as such, keeps ConfigChanged and the dialog open, and does not
// start the game; the player then leaves with Exit and No.
TEST_F(MainDialogTest, FailedSaveIsReportedAndKeepsTheChanges)
{
    BlockTheFile();
    struct Case { const char* name; std::vector<UserStep> save; };
    const Case cases[] = {
        {"Save Configuration", {Click(Main, IDC_SAVE_CONFIGURATION)}},
        {"Exit, Yes", {Click(Main, IDC_EXIT), AnswerMessage(SaveCaption, SaveNowText, IDYES)}},
        {"Save and Run", {Click(Main, IDC_SAVE_AND_RUN)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config.ConfigChanged = 1;
        std::vector<UserStep> steps = c.save;
        steps.push_back(AnswerMessage(SaveCaption, SaveFailedText(ERROR_ACCESS_DENIED).c_str(), IDOK, IDI_HAND));
        steps.push_back(Check(Main, [](HWND) {
            EXPECT_EQ(Config.ConfigChanged, 1);
            EXPECT_EQ(Config.LaunchGame, 0);
        }));
        steps.push_back(Click(Main, IDC_EXIT));
        steps.push_back(AnswerMessage(SaveCaption, SaveNowText, IDNO));
        EXPECT_EQ(RunMain(steps), 0);
        EXPECT_EQ(Config.LaunchGame, 0);
    }
}

// The faults a player meets when saving: a read-only zorbax.cfg, one held open by the running
// game, a full disk. Each is reported with its reason and leaves the file and the changes as
// they were; once the fault is gone, the next save writes the changes.
TEST_F(MainDialogTest, EachSaveFaultIsReportedWithItsReasonAndTheNextSaveWritesTheChanges)
{
    const std::string gameFile = "[Screen Setup]\r\nScreenWidth = 640\r\nShadows = 0\r\n";
    struct Fault { const char* name; DWORD error; std::function<void()> put; std::function<void()> clear; };
    HANDLE game = INVALID_HANDLE_VALUE;
    const Fault faults[] = {
        {"read-only file", ERROR_ACCESS_DENIED,
         [] { ASSERT_TRUE(SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_READONLY)); },
         [] { ASSERT_TRUE(SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_NORMAL)); }},
        {"file in use", ERROR_SHARING_VIOLATION,
         [&game] {
             game = CreateFileA(ConfigFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(game, INVALID_HANDLE_VALUE);
         },
         [&game] { CloseHandle(game); }},
        {"disk full", ERROR_DISK_FULL,
         [] { ArmFileFault(FileFault{FileStep::Sync, 0, ERROR_DISK_FULL}); },
         [] { ClearFileFaults(); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        StartAgainWithoutFile();
        WriteTextFile(ConfigFileName, gameFile);
        LoadConfig();
        Config.ScreenWidth = 1024;
        Config.ConfigChanged = 1;
        fault.put();
        const std::string failed = SaveFailedText(fault.error);
        INT_PTR result = RunMain({
            Click(Main, IDC_SAVE_CONFIGURATION),
            AnswerMessage(SaveCaption, failed.c_str(), IDOK, IDI_HAND),
            Check(Main, [&](HWND) {
                EXPECT_EQ(Config.ConfigChanged, 1);
                EXPECT_EQ(Config.ScreenWidth, 1024);
                fault.clear();
                EXPECT_EQ(ReadTextFile(ConfigFileName), gameFile);
            }),
            Click(Main, IDC_SAVE_CONFIGURATION),
            AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
            Click(Main, IDC_EXIT),
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Config.ConfigChanged, 0);
        const std::string saved = ReadTextFile(ConfigFileName);
        EXPECT_NE(saved.find("ScreenWidth = 1024\r\nShadows = 0\r\n"), std::string::npos) << saved;
    }
}

// A hidden zorbax.cfg is still hidden after a save.
TEST_F(MainDialogTest, AHiddenFileStaysHidden)
{
    WriteTextFile(ConfigFileName, "[Screen Setup]\r\nShadows = 0\r\n");
    ASSERT_TRUE(SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_HIDDEN));
    LoadConfig();
    Config.ConfigChanged = 1;
    EXPECT_EQ(RunMain({
                  Click(Main, IDC_SAVE_CONFIGURATION),
                  AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
                  Click(Main, IDC_EXIT),
              }),
              0);
    const DWORD attributes = GetFileAttributesA(ConfigFileName);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(ReadTextFile(ConfigFileName).find("[KeyDefinitions]"), std::string::npos);
    SetFileAttributesA(ConfigFileName, FILE_ATTRIBUTE_NORMAL);
}

// The category dialog opens owned by the main dialog; closing it unchanged changes nothing.
TEST_F(MainDialogTest, MusicSoundAndVideoOpensItsDialog)
{
    INT_PTR result = RunMain({
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        Check(SoundVideo, [](HWND dialog) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), FindWindowA(nullptr, Main));
            EXPECT_FALSE(IsWindowEnabled(FindWindowA(nullptr, Main)));
        }),
        Click(SoundVideo, IDOK),
        Check(Main, [](HWND) { EXPECT_EQ(Config.ConfigChanged, 0); }),
        Click(Main, IDC_EXIT),
    });
    EXPECT_EQ(result, 0);
}

// A close of the main window while a dialog or a message box is open over it (End task, or a
// close sent by another program) leaves the main dialog as it is: the open one is finished
// first, and the changes made there afterwards reach the question on leaving and the file.
TEST_F(MainDialogTest, AClosedMainWindowWaitsForTheDialogOpenOverIt)
{
    const auto closeTheMainWindow = [](HWND) {
        HWND main = FindWindowA(nullptr, Main);
        SendMessageA(main, WM_CLOSE, 0, 0);
        SendMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    const auto stillOpen = [](HWND) { EXPECT_TRUE(IsWindowVisible(FindWindowA(nullptr, Main))); };
    INT_PTR result = RunMain({
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        Check(SoundVideo, closeTheMainWindow),
        Check(SoundVideo, stillOpen),
        ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
        Click(SoundVideo, IDOK),
        Check(Main, [](HWND) { EXPECT_EQ(Config.ScreenWidth, 1024); }),
        Click(Main, IDC_EXIT),
        Check(SaveCaption, closeTheMainWindow),
        AnswerMessage(SaveCaption, SaveNowText, IDYES, IDI_QUESTION),
    });
    EXPECT_EQ(result, 0);
    EXPECT_NE(ReadTextFile(ConfigFileName).find("ScreenWidth = 1024\r\n"), std::string::npos);
}

TEST_F(MainDialogTest, InputDevicesOpensItsDialog)
{
    INT_PTR result = RunMain({
        Click(Main, IDC_INPUT_DEVICES),
        Click("Input Devices", IDOK),
        Click(Main, IDC_EXIT),
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
