// Closes that reach a dialog from outside while another dialog or a message box is open over it:
// End task, another program's WM_CLOSE, the window menu's close, Escape and Enter posted to it.
// Each only brings the open one forward, restoring a minimized main window first; the chain of
// dialogs stays whole, and what the player then sets in the open one reaches the question on
// leaving and the file.
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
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
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";

using OpenDialogCloseTest = DialogTest;

// Every close that can reach a window from outside: End task and another program's WM_CLOSE, the
// window menu's Close, and the commands of Escape and Enter posted to it.
void CloseFromOutside(HWND window)
{
    SendMessageA(window, WM_CLOSE, 0, 0);
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(window, WM_COMMAND, IDOK, 0);
}

// The dialogs under the open one, from the main dialog up, and the open one itself.
struct Chain {
    std::vector<const char*> under;
    const char* open;
};

// Closes every dialog under the open one from outside, the main one first as End task does.
UserStep CloseTheDialogsUnder(const Chain& chain)
{
    return Check(chain.open, [chain](HWND) {
        for (const char* caption : chain.under) CloseFromOutside(ThreadWindow(caption));
    });
}

// Each dialog under the open one is still there and takes no input; the open one does.
UserStep ExpectTheChainWhole(const Chain& chain)
{
    return Check(chain.open, [chain](HWND open) {
        for (const char* caption : chain.under) {
            HWND window = ThreadWindow(caption);
            EXPECT_TRUE(window != nullptr && IsWindowVisible(window)) << caption << " has gone or is hidden";
            EXPECT_FALSE(IsWindowEnabled(window)) << caption << " takes input under " << chain.open;
        }
        EXPECT_TRUE(IsWindowEnabled(open));
    });
}

// The saved file with plain "\n" line ends.
std::string SavedText()
{
    std::string text = DialogTest::ReadTextFile(ConfigFileName);
    std::erase(text, '\r');
    return text;
}

// A way of having a dialog or a message box open over others, what the player then does in it
// and back to the main dialog, and the line the save on leaving writes for that.
struct Opening {
    const char* name;
    std::vector<UserStep> open;
    Chain chain;
    std::vector<UserStep> finish;
    const char* saved;
};

const std::vector<Opening>& Openings()
{
    static const std::vector<Opening> openings = {
        {"Music, Sound and Video over the main dialog",
         {Click(Main, IDC_MUSIC_SOUND_VIDEO)},
         {{Main}, SoundVideo},
         {Click(SoundVideo, IDC_FULLSCREEN), Click(SoundVideo, IDOK)},
         "\nScreenMode = 0\n"},
        {"Select Key over Input Devices",
         {Click(Main, IDC_INPUT_DEVICES), ChooseRow(Devices, IDC_CONTROLLER_TYPE, 2), ClickRow(Devices, IDC_KEY_LIST, 0),
          Click(Devices, IDC_SELECT_PRIMARY)},
         {{Main, Devices}, Primary},
         {Click(Primary, IDC_SELECT_NONE), Click(Primary, IDOK),
          Check(Devices, [](HWND dialog) { EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 0), "Move_Forward\t\tKpad8"); }),
          Click(Devices, IDOK)},
         "\nMove_Forward = \"\" \"Kpad8\"\n"},
        {"Select Function over Input Devices",
         {Click(Main, IDC_INPUT_DEVICES), ClickRow(Devices, IDC_MOUSE_LIST, 7), Click(Devices, IDC_SELECT_MOUSE)},
         {{Main, Devices}, Select},
         {Click(Select, IDC_SELECT_NONE), ClickRow(Select, IDC_SELECT_LIST, 9), Click(Select, IDOK), Click(Devices, IDOK)},
         "\nMouseButtonClicked3 = \"Jump\"\n"},
        {"the console's message box over Input Devices",
         {Click(Main, IDC_INPUT_DEVICES), ChooseRow(Devices, IDC_CONTROLLER_TYPE, 2), ClickRow(Devices, IDC_KEY_LIST, 52),
          Click(Devices, IDC_SELECT_SECONDARY)},
         {{Main, Devices}, Console},
         {AnswerMessage(Console, "The console may be activated by one key only.", IDOK), Click(Devices, IDOK)},
         "\nControllerType = 2\n"},
        {"Select Function over Advanced Mouse Options",
         {Click(Main, IDC_INPUT_DEVICES), Click(Devices, IDC_ADVANCED), Click(Advanced, IDC_DIGITAL_UP)},
         {{Main, Devices, Advanced}, Select},
         {Click(Select, IDC_SELECT_NONE), ClickRow(Select, IDC_SELECT_LIST, 11), Click(Select, IDOK),
          Check(Advanced, [](HWND dialog) { EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_UP), "Look_Up"); }),
          Click(Advanced, IDOK), Click(Devices, IDOK)},
         "\nMouseDigitalAxes1_0 = \"Look_Up\"\n"},
    };
    return openings;
}

// Runs the main dialog through the opening, the closes and the opening's finish, then leaves with
// Yes: the main dialog ends as on Exit and the file holds the player's change.
void RunOpeningWithCloses(const Opening& opening, const std::vector<UserStep>& closes)
{
    DeleteFileA(ConfigFileName);
    Config.ConfigChanged = 0;
    std::vector<UserStep> steps = opening.open;
    steps.insert(steps.end(), closes.begin(), closes.end());
    steps.insert(steps.end(), opening.finish.begin(), opening.finish.end());
    steps.push_back(Click(Main, IDC_EXIT));
    steps.push_back(AnswerMessage(SaveCaption, SaveNowText, IDYES));
    EXPECT_EQ(RunDialogScript(IDD_MAIN, MainDialogProc, steps), 0);
    const std::string saved = SavedText();
    EXPECT_NE(saved.find(opening.saved), std::string::npos) << saved;
}

// With a dialog or a message box open over the main dialog, Input Devices or Advanced Mouse
// Options, every close from outside to each dialog under it leaves the chain as it is; the player
// then finishes the open one, closes the others, leaves with Yes, and the file holds the change.
TEST_F(OpenDialogCloseTest, ADialogUnderAnOpenOneWaitsForIt)
{
    for (const Opening& opening : Openings()) {
        SCOPED_TRACE(opening.name);
        RunOpeningWithCloses(opening, {CloseTheDialogsUnder(opening.chain), ExpectTheChainWhole(opening.chain)});
    }
}

// Minimizes the main window from the taskbar with a dialog open over it, as the system does:
// the dialogs it owns are hidden, then it is minimized (it is disabled and takes no system
// command, and Wine ignores SC_MINIMIZE to it), then closes it as End task does.
UserStep MinimizeAndCloseTheMainWindow(const Chain& chain)
{
    return Check(chain.open, [chain](HWND open) {
        const HWND main = ThreadWindow(Main);
        ShowOwnedPopups(main, FALSE);
        ShowWindow(main, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(main)) << "the main window was not minimized";
        const char* overMain = chain.under.size() > 1 ? chain.under[1] : chain.open;
        ASSERT_FALSE(IsWindowVisible(ThreadWindow(overMain))) << overMain << " was not hidden with the main window";
        SendMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsIconic(main)) << "the main window is still minimized";
        EXPECT_TRUE(IsWindowVisible(open)) << chain.open << " is still hidden";
    });
}

// The open one is in view (the step waits for it), in front and active.
UserStep ExpectTheOpenOneInFront(const Chain& chain)
{
    return Check(chain.open, [](HWND open) {
        EXPECT_EQ(GetForegroundWindow(), open);
        EXPECT_EQ(GetActiveWindow(), open);
    });
}

// With the main window minimized under an open dialog or message box, End task's WM_CLOSE to it
// restores it and brings the open one into view, in front and active, and closes nothing; the
// player then finishes it, leaves with Yes, and the file holds the change.
TEST_F(OpenDialogCloseTest, AMinimizedMainWindowComesBackWithTheOpenOneInFront)
{
    for (const Opening& opening : Openings()) {
        SCOPED_TRACE(opening.name);
        RunOpeningWithCloses(opening, {MinimizeAndCloseTheMainWindow(opening.chain),
                                       ExpectTheOpenOneInFront(opening.chain), ExpectTheChainWhole(opening.chain)});
    }
}

}  // namespace
