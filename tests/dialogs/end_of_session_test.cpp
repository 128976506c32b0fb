// The end of the Windows session while the tool is open, with the messages as Windows sends
// them to every window of a program: WM_QUERYENDSESSION, then WM_ENDSESSION with the outcome.
// With unsaved changes every window refuses and the main window gives the reason; the question
// on leaving comes only after the answer has gone out, or the dialog on top comes forward. With
// nothing unsaved the session may end, and then the tool ends. A session that ends anyway
// writes nothing.
#include <string>

#include "app/app.h"
#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/end_of_session.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SoundVideo = "Music, Sound and Video";
constexpr const char* Devices = "Input Devices";
constexpr const char* Primary = "Select Primary Key";
constexpr const char* Select = "Select Function";
constexpr const char* Advanced = "Advanced Mouse Options";
constexpr const char* Console = "Set Secondary Key";
constexpr const char* ConsoleText = "The console may be activated by one key only.";
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SavedText = "Configuration saved.";
constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";

// What the tool told Windows: the window that holds the reason (null when none) and its text.
struct GivenReason {
    HWND window;
    std::wstring text;
};
GivenReason Reason;

BOOL WINAPI RecordReason(HWND window, LPCWSTR text)
{
    Reason = {window, text};
    return TRUE;
}

BOOL WINAPI RecordReasonTakenBack(HWND window)
{
    EXPECT_EQ(window, Reason.window) << "a reason taken back from a window that has none";
    Reason = {};
    return TRUE;
}

// Records the reason instead of giving it to Wine, which keeps none to read back.
class EndOfSessionTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Reason = {};
        ShutdownReason = {RecordReason, RecordReasonTakenBack};
    }
    void TearDown() override
    {
        ShutdownReason = {ShutdownBlockReasonCreate, ShutdownBlockReasonDestroy};
        DialogTest::TearDown();
    }
};

// Runs the tool as its start-up does, under the script; its exit code.
int RunSetup(const std::vector<UserStep>& steps)
{
    char arguments[] = "";
    return static_cast<int>(RunScript(steps, [&] {
        return static_cast<INT_PTR>(SetupMain(GetModuleHandleA(nullptr), nullptr, arguments, SW_SHOWNORMAL));
    }));
}

// EnumThreadWindows callback: collects the windows of the dialog class, shown or hidden.
BOOL CALLBACK CollectDialogs(HWND window, LPARAM lParam)
{
    char kind[16] = {};
    GetClassNameA(window, kind, sizeof kind);
    if (lstrcmpA(kind, "#32770") == 0) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

// The dialogs and message boxes of the tool, shown or hidden: Windows asks every top-level
// window of a program, a dialog hidden with its minimized owner too.
std::vector<HWND> ToolWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Asks every window of the tool whether the session may end, as Windows asks each top-level
// window of a program, then tells each whether it ends: it does when every one agreed. The
// answers, in the windows' order.
std::vector<LRESULT> EndTheSession()
{
    std::vector<LRESULT> answers;
    const std::vector<HWND> windows = ToolWindows();
    bool agreed = true;
    for (HWND window : windows) {
        answers.push_back(SendMessageA(window, WM_QUERYENDSESSION, 0, 0));
        agreed = agreed && answers.back() != 0;
    }
    for (HWND window : windows) SendMessageA(window, WM_ENDSESSION, agreed, 0);
    return answers;
}

// Asks every window, then ends the session whatever they answered, as when the user chooses to
// end it anyway. The answers.
std::vector<LRESULT> EndTheSessionAnyway()
{
    std::vector<LRESULT> answers;
    for (HWND window : ToolWindows()) answers.push_back(SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    for (HWND window : ToolWindows()) SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    return answers;
}

// A way of having the dialogs open: the steps that open them and the caption of the one on top.
struct Opening {
    const char* name;
    std::vector<UserStep> open;
    const char* front;
    std::vector<UserStep> finish;   // closes what was opened, back to the main dialog
};

const std::vector<Opening>& Openings()
{
    static const std::vector<Opening> openings = {
        {"no dialog", {}, Main, {}},
        {"Music, Sound and Video", {Click(Main, IDC_MUSIC_SOUND_VIDEO)}, SoundVideo, {Click(SoundVideo, IDOK)}},
        {"Select Key over Input Devices",
         {Click(Main, IDC_INPUT_DEVICES), ClickRow(Devices, IDC_KEY_LIST, 0), Click(Devices, IDC_SELECT_PRIMARY)},
         Primary,
         {Click(Primary, IDCANCEL), Click(Devices, IDOK)}},
        {"a message box over Input Devices",
         {Click(Main, IDC_INPUT_DEVICES), ClickRow(Devices, IDC_KEY_LIST, 52), Click(Devices, IDC_SELECT_SECONDARY)},
         Console,
         {AnswerMessage(Console, ConsoleText, IDOK), Click(Devices, IDOK)}},
        {"Select Function over Advanced Mouse Options",
         {Click(Main, IDC_INPUT_DEVICES), Click(Devices, IDC_ADVANCED), Click(Advanced, IDC_DIGITAL_UP)},
         Select,
         {Click(Select, IDCANCEL), Click(Advanced, IDOK), Click(Devices, IDOK)}},
    };
    return openings;
}

// Minimizes the main window as the player does: a click on its minimize box or, while a dialog
// is open over it (it is then disabled and takes no system command), from the taskbar, where the
// system hides the dialogs the main window owns and then minimizes it.
void MinimizeAsThePlayerDoes(HWND main)
{
    if (IsWindowEnabled(main)) {
        SendMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    }
    ShowOwnedPopups(main, FALSE);
    ShowWindow(main, SW_MINIMIZE);
}

// Appends steps to a script.
void Append(std::vector<UserStep>& script, const std::vector<UserStep>& steps)
{
    script.insert(script.end(), steps.begin(), steps.end());
}

// Nothing unsaved, whatever is open (the confirmation of a save too): every window lets the
// session end, no reason is given, and when it ends the tool ends with exit code 0, asking
// nothing and writing nothing.
TEST_F(EndOfSessionTest, WithNothingUnsavedTheSessionEndsAndSoDoesTheTool)
{
    std::vector<Opening> openings = Openings();
    openings.push_back({"the confirmation of a saved change",
                        {Click(Main, IDC_MUSIC_SOUND_VIDEO), ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
                         Click(SoundVideo, IDOK), Click(Main, IDC_SAVE_CONFIGURATION)},
                        SaveCaption,
                        {}});
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        WriteTextFile(ConfigFileName, "[Screen Setup]\r\nShadows = 0\r\n");
        Config.ConfigChanged = 0;
        std::string before;
        std::vector<UserStep> steps = opening.open;
        steps.push_back(Check(opening.front, [&before](HWND) {
            EXPECT_EQ(Config.ConfigChanged, 0);
            before = ReadTextFile(ConfigFileName);
            for (LRESULT answer : EndTheSession()) EXPECT_EQ(answer, TRUE);
            EXPECT_EQ(Reason.window, nullptr);
        }));
        EXPECT_EQ(RunSetup(steps), 0);
        EXPECT_TRUE(ShownWindows().empty());
        EXPECT_EQ(ReadTextFile(ConfigFileName), before);
    }
}

// Unsaved changes and no dialog over the main one: every window refuses, the main window gives
// the reason, and only after the answer has gone out does the question on leaving come; Yes
// saves and No does not, and either way the tool ends.
TEST_F(EndOfSessionTest, WithUnsavedChangesTheQuestionFollowsTheRefusal)
{
    for (const int button : {IDYES, IDNO}) {
        SCOPED_TRACE(button == IDYES ? "Yes" : "No");
        DeleteFileA(ConfigFileName);
        bool answered = false;
        HWND main = nullptr;
        const int exitCode = RunSetup({
            Click(Main, IDC_MUSIC_SOUND_VIDEO),
            ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
            Click(SoundVideo, IDOK),
            Check(Main, [&](HWND dialog) {
                main = dialog;
                for (LRESULT answer : EndTheSession()) EXPECT_EQ(answer, FALSE);
                answered = true;
                EXPECT_EQ(Reason.window, dialog);
                EXPECT_EQ(Reason.text, L"Your changes have not been saved.");
            }),
            Check(SaveCaption, [&](HWND box) {
                EXPECT_TRUE(answered) << "the question held up the answer to Windows";
                EXPECT_EQ(GetWindow(box, GW_OWNER), main);
            }),
            AnswerMessage(SaveCaption, SaveNowText, button, IDI_QUESTION),
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(FileIsHere(ConfigFileName), button == IDYES);
        EXPECT_EQ(Reason.window, nullptr);
        EXPECT_TRUE(ShownWindows().empty());
    }
}

// Unsaved changes with a dialog or message box over the main one: every window refuses, the
// reason is given, and the one on top stays in front with no question over it. The player
// finishes it, saves, which takes the reason back, and leaves without a question.
TEST_F(EndOfSessionTest, WithUnsavedChangesTheDialogOnTopStaysInFront)
{
    for (const Opening& opening : Openings()) {
        if (opening.front == Main) continue;
        SCOPED_TRACE(opening.name);
        DeleteFileA(ConfigFileName);
        Config.ConfigChanged = 1;
        std::vector<UserStep> steps = opening.open;
        steps.push_back(Check(opening.front, [](HWND) {
            for (LRESULT answer : EndTheSession()) EXPECT_EQ(answer, FALSE);
            EXPECT_EQ(Reason.window, ThreadWindow(Main));
        }));
        steps.push_back(Check(opening.front, [](HWND front) {
            EXPECT_EQ(ThreadWindow(SaveCaption), nullptr) << "a question over the open dialog";
            EXPECT_TRUE(IsWindowEnabled(front));
            EXPECT_FALSE(IsWindowEnabled(ThreadWindow(Main)));
        }));
        Append(steps, opening.finish);
        Append(steps, {
            Click(Main, IDC_SAVE_CONFIGURATION),
            AnswerMessage(SaveCaption, SavedText, IDOK),
            Check(Main, [](HWND) { EXPECT_EQ(Reason.window, nullptr); }),
            Click(Main, IDC_EXIT),
        });
        EXPECT_EQ(RunSetup(steps), 0);
        EXPECT_TRUE(FileIsHere(ConfigFileName));
    }
}

// Unsaved changes with the main window minimized, and with it the dialogs open over it: every
// window refuses, and then the main window is restored and the dialog on top, or with none the
// question on leaving, is in view (the step waits for it), in front and active.
TEST_F(EndOfSessionTest, AMinimizedMainWindowComesBackWithTheDialogOnTopInFront)
{
    for (const Opening& opening : Openings()) {
        SCOPED_TRACE(opening.name);
        DeleteFileA(ConfigFileName);
        Config.ConfigChanged = 1;
        const bool dialogOpen = opening.front != Main;
        std::vector<UserStep> steps = opening.open;
        steps.push_back(Check(opening.front, [dialogOpen](HWND) {
            const HWND main = ThreadWindow(Main);
            MinimizeAsThePlayerDoes(main);
            ASSERT_TRUE(IsIconic(main)) << "the main window was not minimized";
            if (dialogOpen) {
                EXPECT_LT(ShownWindows().size(), ToolWindows().size()) << "no dialog was hidden with it";
            }
            for (LRESULT answer : EndTheSession()) EXPECT_EQ(answer, FALSE);
        }));
        steps.push_back(Check(dialogOpen ? opening.front : SaveCaption, [](HWND shown) {
            EXPECT_FALSE(IsIconic(ThreadWindow(Main))) << "the main window is still minimized";
            EXPECT_EQ(GetForegroundWindow(), shown);
            EXPECT_EQ(GetActiveWindow(), shown);
        }));
        Append(steps, opening.finish);
        if (dialogOpen) steps.push_back(Click(Main, IDC_EXIT));
        steps.push_back(AnswerMessage(SaveCaption, SaveNowText, IDNO, IDI_QUESTION));
        EXPECT_EQ(RunSetup(steps), 0);
        EXPECT_FALSE(FileIsHere(ConfigFileName));
        EXPECT_TRUE(ShownWindows().empty());
    }
}

// Unsaved changes, and the session ends anyway: whatever is open, the question on leaving
// included, the tool ends with exit code 0 and writes nothing.
TEST_F(EndOfSessionTest, ASessionEndedAnywayWritesNothing)
{
    std::vector<Opening> openings = Openings();
    // The question on leaving that a refusal brought up.
    openings.push_back({"the question on leaving",
                        {Check(Main, [](HWND) { EndTheSession(); })},
                        SaveCaption,
                        {}});
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        DeleteFileA(ConfigFileName);
        Config.ConfigChanged = 1;
        std::vector<UserStep> steps = opening.open;
        steps.push_back(Check(opening.front, [](HWND) {
            for (LRESULT answer : EndTheSessionAnyway()) EXPECT_EQ(answer, FALSE);
        }));
        EXPECT_EQ(RunSetup(steps), 0);
        EXPECT_FALSE(FileIsHere(ConfigFileName));
        EXPECT_TRUE(ShownWindows().empty());
    }
}

}  // namespace
