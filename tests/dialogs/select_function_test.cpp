// The Select Function dialog: the target label, preselection, "None", Set storing the function
// of the row number, Cancel, and the refused Set without a row.
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

// Tests for the Select Function dialog, each run through RunDialogScript with a script of clicks
// and checks. The dialog reads its target from the globals MouseTargetKind, MouseTargetIndex and
// MouseTargetClicked, so RunSelectFunction sets them before each run. Slot maps a Target to its
// entry in Config, letting a test seed a function beforehand and check it afterwards. Each run's
// result is 0 on Set and 1 on Cancel or Escape, and Config.ConfigChanged shows whether a store
// happened.
constexpr const char* Select = "Select Function";
constexpr const char* BadSelectionText =
    "You must select a key, or tick the \"None\" box to specify a key to assign.";

using SelectFunctionTest = DialogTest;

// kind picks the digital axes or the button assignments; index is the position in that array;
// clicked picks the doubleclicked slot of a button and is ignored for axes.
struct Target { uint32_t kind; int index; int clicked; };
constexpr Target LeftSingle{MouseTargetButton, 0, 0};
constexpr Target RightDouble{MouseTargetButton, 1, 1};
constexpr Target MiddleSingle{MouseTargetButton, 2, 0};
constexpr Target ThumbDouble{MouseTargetButton, 3, 1};
constexpr Target WheelUp{MouseTargetButton, 5, 0};
constexpr Target DirectionLeft{MouseTargetDigitalAxis, 0, 0};
constexpr Target DirectionUp{MouseTargetDigitalAxis, 2, 0};
constexpr Target DirectionDown{MouseTargetDigitalAxis, 3, 0};

// The function slot of a target.
const char*& Slot(Target target)
{
    // Returns a reference so a test can both assign and read the slot, e.g. RightDouble gives
    // MouseButtonAssignments[1].clicked.
    if (target.kind == MouseTargetDigitalAxis) return Config.MouseDigitalAxes[target.index];
    MouseButtonAssignment& button = Config.MouseButtonAssignments[target.index];
    return target.clicked ? button.clicked : button.single;
}

// Runs the dialog for one target under the script.
INT_PTR RunSelectFunction(Target target, const std::vector<UserStep>& steps)
{
    // These globals outlive the run, so every call sets all three rather than relying on the
    // previous target.
    MouseTargetKind = target.kind;
    MouseTargetIndex = target.index;
    MouseTargetClicked = target.clicked;
    return RunDialogScript(IDD_SELECT_FUNCTION, SelectFunctionDialogProc, steps);
}

TEST_F(SelectFunctionTest, OpensWithLabelAndPreselectedFunction)
{
    // bound -1 leaves the slot as the fixture set it; row -1 expects "None" ticked, the list
    // disabled and no selection.
    struct Case { Target target; int bound; const char* label; int row; };
    const Case cases[] = {
        {LeftSingle, -1, "Mouse Left", 5},                          // built-in Fire
        {RightDouble, -1, "Mouse Right (Doubleclicked)", 6},        // built-in Open
        {ThumbDouble, -1, "Mouse Thumb (Doubleclicked)", -1},       // nothing bound
        {DirectionDown, -1, "Mouse Digital Cown", -1},
        {MiddleSingle, 4, "Mouse Middle", 4},                       // Strafe, not Strafe_Left
        {DirectionLeft, 29, "Mouse Digital Left", 29},              // Inventory, not Inventory_Left
        {WheelUp, 28, "Mouse WheelUp", 28},                         // Weapon_10 after Weapon_1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config.ConfigChanged = 0;
        // before is compared as a pointer after Cancel, so any store, even of an equal name, would
        // fail the check.
        if (c.bound >= 0) Slot(c.target) = GameFunctionNames[c.bound];
        const char* before = Slot(c.target);
        INT_PTR result = RunSelectFunction(c.target, {
            Check(Select, [&](HWND dialog) {
                EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), c.label);
                EXPECT_EQ(IsTicked(dialog, IDC_SELECT_NONE), c.row < 0);
                EXPECT_EQ(IsEnabled(dialog, IDC_SELECT_LIST), c.row >= 0);
                EXPECT_EQ(ListBoxSelection(dialog, IDC_SELECT_LIST), c.row);
                const std::vector<std::string> rows = ListBoxRows(dialog, IDC_SELECT_LIST);
                // Row n must be GameFunctionNames[n], which is what lets Set store the function by
                // row number alone.
                ASSERT_EQ(rows.size(), size_t{GameFunctionCount});
                for (int row = 0; row < GameFunctionCount; ++row) EXPECT_EQ(rows[row], GameFunctionNames[row]);
            }),
            Click(Select, IDCANCEL),
        });
        // Cancel ends the dialog with 1, and neither the slot nor ConfigChanged moves.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Slot(c.target), before);
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

TEST_F(SelectFunctionTest, UntickingNonePreselectsCurrentThenBuiltInThenFirstRow)
{
    struct Case { Target target; const char* slot; int afterUntick; };
    const Case cases[] = {
        {ThumbDouble, "", 0},       // no built-in function: Move_Forward
        {DirectionDown, "", 0},
        {LeftSingle, "", 5},        // cleared, built-in Fire
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterUntick);
        // An empty slot opens with "None" ticked, so the scripted click unticks it.
        Slot(c.target) = c.slot;
        INT_PTR result = RunSelectFunction(c.target, {
            Click(Select, IDC_SELECT_NONE),
            Check(Select, [&](HWND dialog) {
                EXPECT_TRUE(IsEnabled(dialog, IDC_SELECT_LIST));
                EXPECT_EQ(ListBoxSelection(dialog, IDC_SELECT_LIST), c.afterUntick);
            }),
            Click(Select, IDOK),
        });
        // Set returns 0 and stores the row preselected on unticking, checked by name index.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Slot(c.target), GameFunctionNames[c.afterUntick]);
    }
}

TEST_F(SelectFunctionTest, SetStoresTheFunctionOfTheRow)
{
    for (int row : {52, 15, 0}) {
        SCOPED_TRACE(row);
        // Reset each round so the 1 below comes from this Set.
        Config.ConfigChanged = 0;
        INT_PTR result = RunSelectFunction(RightDouble, {
            ClickRow(Select, IDC_SELECT_LIST, row),
            Click(Select, IDOK),
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Config.MouseButtonAssignments[1].clicked, GameFunctionNames[row]);   // the same pointer
        // Only the doubleclicked slot of the right button changes; its single slot keeps its
        // value.
        EXPECT_STREQ(Config.MouseButtonAssignments[1].single, "Strafe");
        EXPECT_EQ(Config.ConfigChanged, 1);
    }
}

TEST_F(SelectFunctionTest, NoneAndSetClearsOnlyTheTargetSlot)
{
    // Slot 3 is seeded as a neighbour to show that clearing slot 2 leaves it alone.
    Config.MouseDigitalAxes[2] = GameFunctionNames[9];
    Config.MouseDigitalAxes[3] = GameFunctionNames[10];
    EXPECT_EQ(RunSelectFunction(DirectionUp, {Click(Select, IDC_SELECT_NONE), Click(Select, IDOK)}), 0);
    EXPECT_STREQ(Config.MouseDigitalAxes[2], "");
    EXPECT_STREQ(Config.MouseDigitalAxes[3], "Crouch");

    EXPECT_EQ(RunSelectFunction(RightDouble, {Click(Select, IDC_SELECT_NONE), Click(Select, IDOK)}), 0);
    EXPECT_STREQ(Config.MouseButtonAssignments[1].clicked, "");
    EXPECT_STREQ(Config.MouseButtonAssignments[1].single, "Strafe");
    // An empty string, not a null, marks a cleared slot, and clearing still counts as a change.
    EXPECT_EQ(Config.ConfigChanged, 1);
}

TEST_F(SelectFunctionTest, OnlyClicksCountAsCommands)
{
    // A double-click on a row only selects it, and a BN_DOUBLECLICKED from OK is not taken as Set,
    // so the dialog stays open with row 9 selected until Escape cancels it.
    INT_PTR result = RunSelectFunction(LeftSingle, {
        DoubleClickRow(Select, IDC_SELECT_LIST, 9),
        Check(Select, [](HWND dialog) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_DOUBLECLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        }),
        Check(Select, [](HWND dialog) { EXPECT_EQ(ListBoxSelection(dialog, IDC_SELECT_LIST), 9); }),
        PressEscape(Select),
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(Config.MouseButtonAssignments[0].single, "Fire");
    EXPECT_EQ(Config.ConfigChanged, 0);
}

TEST_F(SelectFunctionTest, SetWithoutRowOrNoneIsRefused)
{
    // Not reachable by a person; the selection is taken away directly.
    INT_PTR result = RunSelectFunction(LeftSingle, {
        Check(Select, [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_SELECT_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }),
        Click(Select, IDOK),
        AnswerMessage("Bad Selection", BadSelectionText, IDOK, IDI_INFORMATION),
        Click(Select, IDCANCEL),
    });
    // The refused Set stored nothing: Fire remains and ConfigChanged stays 0.
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(Config.MouseButtonAssignments[0].single, "Fire");
    EXPECT_EQ(Config.ConfigChanged, 0);
}

}  // namespace
