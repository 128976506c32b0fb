// The Select Key dialog: caption and function, the sorted key list, preselection, "None",
// Set storing the key table's own text, Cancel, and the refused Set without a row.
#include <cstring>
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

namespace {

constexpr const char* Primary = "Select Primary Key";
constexpr const char* Secondary = "Select Secondary Key";
constexpr const char* BadSelectionText =
    "You must select a key, or tick the \"None\" box to specify a key to assign.";

using SelectKeyTest = DialogTest;

// The key slot of a function.
const char*& Slot(int function, int secondary)
{
    KeyAssignment& keys = Config.KeyAssignments[function];
    return secondary ? keys.secondary : keys.primary;
}

// Runs the dialog for one slot under the script.
INT_PTR RunSelectKey(int function, int secondary, const std::vector<UserStep>& steps)
{
    SelectedFunction = function;
    SelectingSecondary = secondary;
    return RunDialogScript(IDD_SELECT_KEY, SelectKeyDialogProc, steps);
}

// The KeyNames entry with that text.
const char* KeyEntry(const char* text)
{
    for (const char* key : KeyNames)
        if (std::strcmp(key, text) == 0) return key;
    return nullptr;
}

TEST_F(SelectKeyTest, OpensWithCaptionFunctionAndPreselectedKey)
{
    struct Case { int function; int secondary; const char* slot; const char* caption; bool none; const char* selected; };
    const Case cases[] = {
        {0, 0, nullptr, Primary, false, "Up"},             // current key
        {3, 1, nullptr, Secondary, false, "Kpad6"},        // current key "KPad6" in another case
        {44, 0, nullptr, Primary, false, "F"},             // not F1 or F10, which begin with F
        {5, 0, "Cown", Primary, false, "Cown"},
        {6, 1, nullptr, Secondary, true, ""},              // nothing bound: no row
        {52, 0, nullptr, Primary, false, "NumLck"},        // the console's one key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GameFunctionNames[c.function]);
        Config.ConfigChanged = 0;
        if (c.slot != nullptr) Slot(c.function, c.secondary) = KeyEntry(c.slot);
        const char* before = Slot(c.function, c.secondary);
        INT_PTR result = RunSelectKey(c.function, c.secondary, {
            Check(c.caption, [&](HWND dialog) {
                EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), GameFunctionNames[c.function]);
                EXPECT_EQ(IsTicked(dialog, IDC_SELECT_NONE), c.none);
                EXPECT_EQ(IsEnabled(dialog, IDC_SELECT_LIST), !c.none);
                EXPECT_EQ(ListBoxSelectedText(dialog, IDC_SELECT_LIST), c.selected);
            }),
            Click(c.caption, IDCANCEL),
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Slot(c.function, c.secondary), before);
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

TEST_F(SelectKeyTest, ListsEveryKeySortedWithEachNameBeforeLongerOnes)
{
    RunSelectKey(0, 0, {
        Check(Primary, [](HWND dialog) {
            const std::vector<std::string> rows = ListBoxRows(dialog, IDC_SELECT_LIST);
            ASSERT_EQ(rows.size(), size_t{KeyNameCount});
            for (size_t row = 1; row < rows.size(); ++row)
                EXPECT_LE(lstrcmpiA(rows[row - 1].c_str(), rows[row].c_str()), 0) << rows[row];
            EXPECT_NE(rows[0], "Escape");   // sorted, not in table order
            for (const char* key : KeyNames) {
                const int first = static_cast<int>(SendDlgItemMessageA(
                    dialog, IDC_SELECT_LIST, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key)));
                EXPECT_EQ(first, ListBoxRowOf(dialog, IDC_SELECT_LIST, key)) << key;
            }
        }),
        Click(Primary, IDCANCEL),
    });
}

TEST_F(SelectKeyTest, SetStoresTheKeyTableEntryOfTheRowText)
{
    // Row numbers of the sorted list are not KeyNames indexes; the slot must get the entry of
    // the row's text, as the table's own string.
    for (const char* key : {"LCtrl", "`", "F10", "Cown", "Kpad5"}) {
        SCOPED_TRACE(key);
        Config.ConfigChanged = 0;
        INT_PTR result = RunSelectKey(9, 1, {
            ClickRowOf(Secondary, IDC_SELECT_LIST, key),
            Check(Secondary, [key](HWND dialog) { EXPECT_EQ(ListBoxSelectedText(dialog, IDC_SELECT_LIST), key); }),
            Click(Secondary, IDOK),
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Config.KeyAssignments[9].secondary, KeyEntry(key));   // the same pointer
        EXPECT_EQ(Config.KeyAssignments[9].primary, DefaultKeyTable[9].primary);
        EXPECT_EQ(Config.ConfigChanged, 1);
    }
}

TEST_F(SelectKeyTest, UntickingNonePreselectsCurrentThenBuiltInThenFirstRow)
{
    struct Case { int function; int secondary; const char* slot; const char* afterUntick; };
    const Case cases[] = {
        {6, 1, "", nullptr},      // Open secondary: no key, no built-in key: first row
        {3, 1, "", "Kpad6"},      // Turn_Right secondary cleared: built-in "KPad6" finds Kpad6
        {0, 0, nullptr, "Up"},    // ticking and unticking again gives Preselect, not the click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GameFunctionNames[c.function]);
        if (c.slot != nullptr) Slot(c.function, c.secondary) = c.slot;
        const char* caption = c.secondary ? Secondary : Primary;
        std::string expected;
        std::vector<UserStep> steps;
        if (c.slot == nullptr) steps.push_back(ClickRowOf(caption, IDC_SELECT_LIST, "Q"));
        if (c.slot == nullptr) steps.push_back(Click(caption, IDC_SELECT_NONE));
        steps.push_back(Check(caption, [](HWND dialog) {
            EXPECT_TRUE(IsTicked(dialog, IDC_SELECT_NONE));
            EXPECT_FALSE(IsEnabled(dialog, IDC_SELECT_LIST));
        }));
        steps.push_back(Click(caption, IDC_SELECT_NONE));
        steps.push_back(Check(caption, [&](HWND dialog) {
            EXPECT_TRUE(IsEnabled(dialog, IDC_SELECT_LIST));
            expected = c.afterUntick ? c.afterUntick : ListBoxRow(dialog, IDC_SELECT_LIST, 0);
            EXPECT_EQ(ListBoxSelectedText(dialog, IDC_SELECT_LIST), expected);
            if (!c.afterUntick) {
                EXPECT_EQ(ListBoxSelection(dialog, IDC_SELECT_LIST), 0);
            }
        }));
        steps.push_back(Click(caption, IDOK));
        EXPECT_EQ(RunSelectKey(c.function, c.secondary, steps), 0);
        EXPECT_EQ(Slot(c.function, c.secondary), KeyEntry(expected.c_str()));
    }
}

TEST_F(SelectKeyTest, NoneAndSetClearsOnlyTheSlot)
{
    INT_PTR result = RunSelectKey(5, 0, {
        Click(Primary, IDC_SELECT_NONE),
        Click(Primary, IDOK),
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "");
    EXPECT_STREQ(Config.KeyAssignments[5].secondary, "RCtrl");
    EXPECT_EQ(Config.ConfigChanged, 1);
}

TEST_F(SelectKeyTest, EnterSetsAndEscapeCancels)
{
    EXPECT_EQ(RunSelectKey(1, 0, {ClickRowOf(Primary, IDC_SELECT_LIST, "S"), FocusOn(Primary, IDC_SELECT_LIST),
                                  PressEnter(Primary)}), 0);
    EXPECT_STREQ(Config.KeyAssignments[1].primary, "S");
    Config.ConfigChanged = 0;
    EXPECT_EQ(RunSelectKey(1, 0, {ClickRowOf(Primary, IDC_SELECT_LIST, "X"), PressEscape(Primary)}), 1);
    EXPECT_STREQ(Config.KeyAssignments[1].primary, "S");
    EXPECT_EQ(Config.ConfigChanged, 0);
}

TEST_F(SelectKeyTest, OnlyClicksCountAsCommands)
{
    // A double click on a row, and a command whose notification is not a click, do nothing.
    INT_PTR result = RunSelectKey(2, 0, {
        DoubleClickRow(Primary, IDC_SELECT_LIST, 3),
        Check(Primary, [](HWND dialog) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_DOUBLECLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_DOUBLECLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        }),
        Check(Primary, [](HWND dialog) { EXPECT_TRUE(IsWindowVisible(dialog)); }),
        Click(Primary, IDCANCEL),
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(Config.KeyAssignments[2].primary, "Left");
    EXPECT_EQ(Config.ConfigChanged, 0);
}

TEST_F(SelectKeyTest, SetWithoutRowOrNoneIsRefused)
{
    // Not reachable by a person (a row is always selected while "None" is unticked); the
    // selection is taken away directly.
    INT_PTR result = RunSelectKey(7, 0, {
        Check(Primary, [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_SELECT_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }),
        Click(Primary, IDOK),
        AnswerMessage("Bad Selection", BadSelectionText, IDOK, IDI_INFORMATION),
        Check(Primary, [](HWND dialog) { EXPECT_FALSE(IsTicked(dialog, IDC_SELECT_NONE)); }),
        Click(Primary, IDCANCEL),
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(Config.KeyAssignments[7].primary, "LShift");
    EXPECT_EQ(Config.ConfigChanged, 0);
}

}  // namespace
