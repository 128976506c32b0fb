// Whole runs through SetupMain that change bindings in the Input Devices dialog and its
// children, save, and find the changes in "zorbax.cfg" and in a fresh load of it.
#include <string>

#include "app/app.h"
#include "config/config.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* Devices = "Input Devices";
constexpr const char* Primary = "Select Primary Key";
constexpr const char* Secondary = "Select Secondary Key";
constexpr const char* Select = "Select Function";
constexpr const char* Advanced = "Advanced Mouse Options";
constexpr const char* SaveCaption = "Save Configuration Changes";

using InputJourneyTest = DialogTest;

// Runs the tool as its start-up does, under the script.
int RunSetup(const std::vector<UserStep>& steps)
{
    char arguments[] = "";
    return static_cast<int>(RunScript(steps, [&] {
        return static_cast<INT_PTR>(SetupMain(GetModuleHandleA(nullptr), nullptr, arguments, SW_SHOWNORMAL));
    }));
}

// The saved file with plain "\n" line ends.
std::string SavedText()
{
    std::string text = DialogTest::ReadTextFile(ConfigFileName);
    std::erase(text, '\r');
    return text;
}

// Puts the state back to a program start and loads the saved file into it.
void LoadSavedFileAfresh()
{
    if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    SetDefaultBindings();
    LoadConfig();
}

// Saves from the main dialog and leaves; the save clears the change flag, so Exit asks nothing.
std::vector<UserStep> SaveAndExit()
{
    return {
        Click(Main, IDC_SAVE_CONFIGURATION),
        AnswerMessage(SaveCaption, "Configuration saved.", IDOK),
        Check(Main, [](HWND) { EXPECT_EQ(Config.ConfigChanged, 0); }),
        Click(Main, IDC_EXIT),
    };
}

TEST_F(InputJourneyTest, FBecomesThePrimaryKeyOfFire)
{
    std::vector<UserStep> steps = {
        Click(Main, IDC_INPUT_DEVICES),
        ClickRow(Devices, IDC_KEY_LIST, 5),
        Click(Devices, IDC_SELECT_PRIMARY),
        Check(Primary, [](HWND dialog) {
            EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), "Fire");
            EXPECT_EQ(ListBoxSelectedText(dialog, IDC_SELECT_LIST), "LCtrl");
        }),
        ClickRowOf(Primary, IDC_SELECT_LIST, "F"),
        Click(Primary, IDOK),
        Check(Devices, [](HWND dialog) {
            EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 5), "Fire\tF\tRCtrl");
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 5);
        }),
        Click(Devices, IDOK),
    };
    for (const UserStep& step : SaveAndExit()) steps.push_back(step);
    EXPECT_EQ(RunSetup(steps), 0);
    const std::string saved = SavedText();
    EXPECT_NE(saved.find("\nFire = \"F\" \"RCtrl\"\n"), std::string::npos) << saved;
}

TEST_F(InputJourneyTest, DoubleClickDirectionAndClearedKeyComeBackFromTheFile)
{
    // The double click of Thumb gets Jump, the mouse moving up gets Look_Up, and the secondary
    // key of Move_Forward is cleared with "None".
    std::vector<UserStep> steps = {
        Click(Main, IDC_INPUT_DEVICES),
        ClickRow(Devices, IDC_MOUSE_LIST, 7),
        Click(Devices, IDC_SELECT_MOUSE),
        Click(Select, IDC_SELECT_NONE),
        ClickRow(Select, IDC_SELECT_LIST, 9),
        Click(Select, IDOK),
        Click(Devices, IDC_ADVANCED),
        Click(Advanced, IDC_DIGITAL_UP),
        Click(Select, IDC_SELECT_NONE),
        ClickRow(Select, IDC_SELECT_LIST, 11),
        Click(Select, IDOK),
        Check(Advanced, [](HWND dialog) { EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_UP), "Look_Up"); }),
        Click(Advanced, IDOK),
        ClickRow(Devices, IDC_KEY_LIST, 0),
        Click(Devices, IDC_SELECT_SECONDARY),
        Click(Secondary, IDC_SELECT_NONE),
        Click(Secondary, IDOK),
        Check(Devices, [](HWND dialog) {
            EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 0), "Move_Forward\tUp\t");
            EXPECT_EQ(ListBoxRow(dialog, IDC_MOUSE_LIST, 7), "*Thumb\tJump");
        }),
        PressEscape(Devices),
    };
    for (const UserStep& step : SaveAndExit()) steps.push_back(step);
    EXPECT_EQ(RunSetup(steps), 0);

    const std::string saved = SavedText();
    for (const char* line : {"\nMouseButtonClicked3 = \"Jump\"\n", "\nMouseDigitalAxes1_0 = \"Look_Up\"\n",
                             "\nMove_Forward = \"Up\" \"\"\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\nnot in:\n" << saved;
    LoadSavedFileAfresh();
    EXPECT_STREQ(Config.MouseButtonAssignments[3].clicked, "Jump");
    EXPECT_STREQ(Config.MouseButtonAssignments[3].single, "");
    EXPECT_STREQ(Config.MouseDigitalAxes[2], "Look_Up");
    EXPECT_STREQ(Config.MouseDigitalAxes[3], "");
    EXPECT_STREQ(Config.KeyAssignments[0].primary, "Up");
    EXPECT_STREQ(Config.KeyAssignments[0].secondary, "");
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "LCtrl");
}

}  // namespace
