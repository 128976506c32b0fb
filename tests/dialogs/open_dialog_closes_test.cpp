// Closes that reach a dialog from outside while another dialog or a message box is open over it:
// End task, another program's WM_CLOSE, the window menu's close, Escape and Enter posted to it.
// Each only brings the open one forward; the chain of dialogs stays whole, and what the player
// then sets in the open one reaches the question on leaving and the file.
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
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
            EXPECT_TRUE(window != nullptr && IsWindowVisible(window)) << caption << " has gone";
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

// With a selection dialog or a message box open over Input Devices or Advanced Mouse Options,
// every close from outside to each dialog under it leaves the chain as it is; the player then
// finishes the open one, closes the others, leaves with Yes, and the file holds the change.
TEST_F(OpenDialogCloseTest, ADialogUnderAnOpenOneWaitsForIt)
{
    struct Case {
        const char* name;
        std::vector<UserStep> open;
        Chain chain;
        std::vector<UserStep> finish;
        const char* saved;
    };
    const std::vector<Case> cases = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(ConfigFileName);
        Config.ConfigChanged = 0;
        std::vector<UserStep> steps = c.open;
        steps.push_back(CloseTheDialogsUnder(c.chain));
        steps.push_back(ExpectTheChainWhole(c.chain));
        steps.insert(steps.end(), c.finish.begin(), c.finish.end());
        steps.push_back(Click(Main, IDC_EXIT));
        steps.push_back(AnswerMessage(SaveCaption, SaveNowText, IDYES));
        EXPECT_EQ(RunDialogScript(IDD_MAIN, MainDialogProc, steps), 0);
        const std::string saved = SavedText();
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
}

}  // namespace
