// The Input Devices dialog: the two lists and the controller combo box, the Select buttons and
// what follows a Set or a Cancel of the selection dialogs, Show_Console's single key, Close.
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

// Drives the Input Devices dialog through scripted steps and checks its key and mouse lists, its
// controller combo box, the selection dialogs its Select buttons open and what they leave in
// Config. Each test runs the dialog through RunInputDevices under DialogTest, so it starts in a
// fresh folder with the built-in bindings. Steps name the window they wait for by one of the
// captions below. A Check placed after a Click on a Select button can only run once that selection
// dialog is in front, so its caption alone proves which dialog opened. Config is read again after
// the dialog has returned.
constexpr const char* Devices = "Input Devices";
constexpr const char* Primary = "Select Primary Key";
constexpr const char* Secondary = "Select Secondary Key";
constexpr const char* Select = "Select Function";
constexpr const char* Advanced = "Advanced Mouse Options";

using InputDevicesTest = DialogTest;

// Runs the dialog with no owner under the script and returns RunDialog's result, which these tests
// expect to be 0 whether they close with OK or with Escape.
INT_PTR RunInputDevices(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_INPUT_DEVICES, InputDevicesDialogProc, steps);
}

TEST_F(InputDevicesTest, ListsShowTheBuiltInBindings)
{
    RunInputDevices({
        Check(Devices, [](HWND dialog) {
            // Each row holds the function name, its primary key and its secondary key, separated
            // by tabs; an empty last field, as in row 6, means no secondary key.
            const std::vector<std::string> keys = ListBoxRows(dialog, IDC_KEY_LIST);
            ASSERT_EQ(keys.size(), size_t{GameFunctionCount});
            EXPECT_EQ(keys[0], "Move_Forward\tUp\tKpad8");
            EXPECT_EQ(keys[3], "Turn_Right\tRight\tKPad6");
            EXPECT_EQ(keys[6], "Open\tSpace\t");
            EXPECT_EQ(keys[49], "Quick_Kick\t`\t");
            EXPECT_EQ(keys[52], "Show_Console\tNumLck\t");
            // Each button has a plain row and a starred row for its double click, except the two
            // wheel rows; the text after the tab is the function bound there, empty when none.
            const std::vector<std::string> mouse = {
                "Left\tFire", "*Left\t", "Right\tStrafe", "*Right\tOpen", "Middle\tMove_Forward",
                "*Middle\t", "Thumb\t", "*Thumb\t", "WheelDn\t", "WheelUp\t",
            };
            EXPECT_EQ(ListBoxRows(dialog, IDC_MOUSE_LIST), mouse);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), -1);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_MOUSE_LIST), -1);
            // The built-in configuration shows row 1 selected.
            EXPECT_EQ(ListRows(dialog, IDC_CONTROLLER_TYPE),
                      (std::vector<std::string>{"Keyboard only", "Keyboard and Mouse", "Keyboard and Joystick"}));
            EXPECT_EQ(ListSelection(dialog, IDC_CONTROLLER_TYPE), 1);
        }),
        Click(Devices, IDOK),
    });
    // Opening and closing with OK alone leaves the change flag clear.
    EXPECT_EQ(Config.ConfigChanged, 0);
}

// Tab goes through the controls in template order, which puts the Select buttons first.
TEST_F(InputDevicesTest, TabVisitsTheControlsInTemplateOrder)
{
    // The walk expects IDC_SELECT_SECONDARY focused as the dialog opens; each Tab then moves one
    // control on, wrapping back to it after IDC_CONTROLLER_TYPE.
    std::vector<UserStep> steps = TabWalk(Devices, {IDC_SELECT_SECONDARY, IDC_SELECT_PRIMARY, IDC_KEY_LIST,
                                                    IDC_SELECT_MOUSE, IDC_MOUSE_LIST, IDOK, IDC_ADVANCED,
                                                    IDC_CONTROLLER_TYPE});
    steps.push_back(Click(Devices, IDOK));
    EXPECT_EQ(RunInputDevices(steps), 0);
}

TEST_F(InputDevicesTest, ControllerTypeIsStoredOnAnyReportOfTheComboBox)
{
    // type is what Config holds before the dialog opens; shown is the combo box row the dialog
    // selects for it.
    struct Case { int32_t type; int shown; };
    // Types 7 and -1 match none of the three rows and are shown as row 0, Keyboard only; once the
    // combo box reports, Config takes 0, so such a type is replaced.
    for (const Case c : {Case{2, 2}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.type);
        // Every pass shares one Config, so the type and the flag are reset before each opening.
        Config.ControllerType = c.type;
        Config.ConfigChanged = 0;
        RunInputDevices({
            Check(Devices, [&](HWND dialog) {
                EXPECT_EQ(ListSelection(dialog, IDC_CONTROLLER_TYPE), c.shown);
                EXPECT_EQ(Config.ControllerType, c.type);   // kept until the combo box reports
                EXPECT_EQ(Config.ConfigChanged, 0);
            }),
            FocusOn(Devices, IDC_CONTROLLER_TYPE),
            Check(Devices, [&](HWND) {
                // Only moving the focus onto the combo box, with no row chosen, has made the
                // dialog store the shown row and set the change flag.
                EXPECT_EQ(Config.ControllerType, c.shown);
                EXPECT_EQ(Config.ConfigChanged, 1);
            }),
            Click(Devices, IDOK),
        });
    }
    // Row 2 is stored even though Escape closes the dialog afterwards, so the combo box writes
    // Config as soon as it reports, not on OK.
    RunInputDevices({ChooseRow(Devices, IDC_CONTROLLER_TYPE, 2), PressEscape(Devices)});
    EXPECT_EQ(Config.ControllerType, 2);
}

TEST_F(InputDevicesTest, SelectButtonsWithoutARowOpenNothing)
{
    // A double click on a row does nothing either; the check after each step would wait for
    // the Input Devices dialog in vain if a selection dialog had opened.
    INT_PTR result = RunInputDevices({
        Click(Devices, IDC_SELECT_PRIMARY),
        Click(Devices, IDC_SELECT_SECONDARY),
        Click(Devices, IDC_SELECT_MOUSE),
        DoubleClickRow(Devices, IDC_KEY_LIST, 2),
        DoubleClickRow(Devices, IDC_MOUSE_LIST, 2),
        Check(Devices, [](HWND dialog) {
            // The double click left row 2 selected, yet no selection dialog opened and nothing
            // counted as a change.
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 2);
            EXPECT_EQ(Config.ConfigChanged, 0);
        }),
        PressEscape(Devices),
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Config.ConfigChanged, 0);
}

TEST_F(InputDevicesTest, SetInSelectKeyRebuildsAndReselectsTheKeyRowOnly)
{
    // Starting at 1 lets the check in Select Primary Key show that the Primary button sets it back
    // to 0.
    SelectingSecondary = 1;   // as a secondary key selection before would leave it
    INT_PTR result = RunInputDevices({
        ClickRow(Devices, IDC_MOUSE_LIST, 2),
        ClickRow(Devices, IDC_KEY_LIST, 30),
        Click(Devices, IDC_SELECT_PRIMARY),
        Check(Primary, [](HWND dialog) {
            // The clicked key row, 30, reaches the Select Key dialog through SelectedFunction, and
            // its target text names that function.
            EXPECT_EQ(SelectedFunction, 30);
            EXPECT_EQ(SelectingSecondary, 0);
            EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), "Inventory_Left");
        }),
        ClickRowOf(Primary, IDC_SELECT_LIST, "Q"),
        Click(Primary, IDOK),
        Check(Devices, [](HWND dialog) {
            // After Set, row 30 is rebuilt with the new primary key Q and selected again, while
            // the mouse row chosen earlier loses its selection.
            EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 30), "Inventory_Left\tQ\t");
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 30);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_MOUSE_LIST), -1);
            EXPECT_EQ(Config.ConfigChanged, 1);
        }),
        Click(Devices, IDOK),
    });
    EXPECT_EQ(result, 0);
    // The change reached the stored binding, not just the list row.
    EXPECT_STREQ(Config.KeyAssignments[30].primary, "Q");
}

TEST_F(InputDevicesTest, CancelledSelectionKeepsTheListsButCountsAsAChange)
{
    INT_PTR result = RunInputDevices({
        ClickRow(Devices, IDC_MOUSE_LIST, 3),
        ClickRow(Devices, IDC_KEY_LIST, 0),
        Click(Devices, IDC_SELECT_SECONDARY),
        Check(Secondary, [](HWND) {
            EXPECT_EQ(SelectedFunction, 0);
            EXPECT_EQ(SelectingSecondary, 1);
        }),
        ClickRowOf(Secondary, IDC_SELECT_LIST, "W"),
        Click(Secondary, IDCANCEL),
        Check(Devices, [](HWND dialog) {
            // Cancel leaves the row text and both selections as they were, yet the change flag is
            // still set.
            EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 0), "Move_Forward\tUp\tKpad8");
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 0);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_MOUSE_LIST), 3);
            EXPECT_EQ(Config.ConfigChanged, 1);
        }),
        Click(Devices, IDC_SELECT_MOUSE),
        PressEscape(Select),
        Check(Devices, [](HWND dialog) {
            // Escape in Select Function likewise keeps both selections.
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 0);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_MOUSE_LIST), 3);
        }),
        Click(Devices, IDOK),
    });
    EXPECT_EQ(result, 0);
    // W was chosen and then cancelled, so the secondary key keeps its built-in Kpad8 and mouse
    // assignment 1 keeps Open.
    EXPECT_STREQ(Config.KeyAssignments[0].secondary, "Kpad8");
    EXPECT_STREQ(Config.MouseButtonAssignments[1].clicked, "Open");
}

TEST_F(InputDevicesTest, ShowConsoleTakesNoSecondaryKey)
{
    SelectingSecondary = 0;
    INT_PTR result = RunInputDevices({
        ClickRow(Devices, IDC_KEY_LIST, 52),
        Click(Devices, IDC_SELECT_SECONDARY),
        AnswerMessage("Set Secondary Key", "The console may be activated by one key only.", IDOK, IDI_INFORMATION),
        Check(Devices, [](HWND) {
            // After the message box, no selection dialog opened, SelectingSecondary is still 0 and
            // no change is counted.
            EXPECT_EQ(SelectingSecondary, 0);
            EXPECT_EQ(Config.ConfigChanged, 0);
        }),
        Click(Devices, IDC_SELECT_PRIMARY),
        Check(Primary, [](HWND dialog) { EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), "Show_Console"); }),
        ClickRowOf(Primary, IDC_SELECT_LIST, "F12"),
        Click(Primary, IDOK),
        Check(Devices, [](HWND dialog) { EXPECT_EQ(ListBoxRow(dialog, IDC_KEY_LIST, 52), "Show_Console\tF12\t"); }),
        Click(Devices, IDOK),
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(Config.KeyAssignments[52].primary, "F12");
    EXPECT_STREQ(Config.KeyAssignments[52].secondary, "");
}

TEST_F(InputDevicesTest, MouseRowsOpenSelectFunctionForTheirButtonAndClick)
{
    // row is the mouse list row; button and clicked are what MouseTargetIndex and
    // MouseTargetClicked hold in Select Function, and label is its target text: row 3, the starred
    // Right row, gives button 1, clicked 1.
    struct Case { int row; int button; int clicked; const char* label; };
    const Case cases[] = {
        {0, 0, 0, "Mouse Left"},
        {3, 1, 1, "Mouse Right (Doubleclicked)"},
        {5, 2, 1, "Mouse Middle (Doubleclicked)"},
        {7, 3, 1, "Mouse Thumb (Doubleclicked)"},
        {8, 4, 0, "Mouse WheelDn"},
        {9, 5, 0, "Mouse WheelUp"},
    };
    std::vector<UserStep> steps;
    for (const Case& c : cases) {
        steps.push_back(ClickRow(Devices, IDC_MOUSE_LIST, c.row));
        steps.push_back(Click(Devices, IDC_SELECT_MOUSE));
        steps.push_back(Check(Select, [c](HWND dialog) {
            EXPECT_EQ(MouseTargetKind, MouseTargetButton) << c.row;
            EXPECT_EQ(MouseTargetIndex, c.button) << c.row;
            EXPECT_EQ(MouseTargetClicked, c.clicked) << c.row;
            EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), c.label);
        }));
        steps.push_back(Click(Select, IDCANCEL));
    }
    steps.push_back(Click(Devices, IDOK));
    // Starting from another kind lets each check show that the mouse rows themselves set
    // MouseTargetButton.
    MouseTargetKind = MouseTargetDigitalAxis;
    RunInputDevices(steps);
}

TEST_F(InputDevicesTest, SetInSelectFunctionRebuildsAndReselectsTheMouseRowOnly)
{
    INT_PTR result = RunInputDevices({
        ClickRow(Devices, IDC_KEY_LIST, 4),
        ClickRow(Devices, IDC_MOUSE_LIST, 5),
        Click(Devices, IDC_SELECT_MOUSE),
        Click(Select, IDC_SELECT_NONE),
        ClickRow(Select, IDC_SELECT_LIST, 9),
        Click(Select, IDOK),
        Check(Devices, [](HWND dialog) {
            // Row 5 is the starred Middle row; None and then function row 9 bind Jump there, and
            // the key list loses its selection.
            EXPECT_EQ(ListBoxRow(dialog, IDC_MOUSE_LIST, 5), "*Middle\tJump");
            EXPECT_EQ(ListBoxSelection(dialog, IDC_MOUSE_LIST), 5);
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), -1);
            EXPECT_EQ(Config.ConfigChanged, 1);
        }),
        Click(Devices, IDOK),
    });
    EXPECT_EQ(result, 0);
    // Assignment 2, the middle button, stores Jump as its double-click function.
    EXPECT_STREQ(Config.MouseButtonAssignments[2].clicked, "Jump");
}

TEST_F(InputDevicesTest, AdvancedLeavesTheListsAndTheChangeFlagAlone)
{
    INT_PTR result = RunInputDevices({
        ClickRow(Devices, IDC_KEY_LIST, 4),
        Click(Devices, IDC_ADVANCED),
        Click(Advanced, IDOK),
        Check(Devices, [](HWND dialog) {
            // Closing Advanced Mouse Options with OK keeps the key row selected and counts no
            // change.
            EXPECT_EQ(ListBoxSelection(dialog, IDC_KEY_LIST), 4);
            EXPECT_EQ(Config.ConfigChanged, 0);
        }),
        PressEscape(Devices),
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
