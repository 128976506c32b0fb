// Input Devices dialog: lists the keys of every game function and the functions of every mouse
// button, sets the controller type, and opens the dialogs that change bindings.
#include <cstdio>
#include <iterator>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

namespace {

// Tab stops of the key list (primary key, secondary key) and the mouse list (function), in
// dialog units.
constexpr INT KeyListTabStops[] = {96, 128};
constexpr INT MouseListTabStops[] = {40};

// Mouse list rows 0-7 are the single and double click of buttons 0-3; rows 8 and 9 are the
// single click of buttons 4 and 5.
constexpr int DoubleClickRows = 2 * ClickableMouseButtonCount;

// The mouse button of a mouse list row and its slot (0 single click, 1 double click).
struct MouseRowTarget { int button; int clicked; };

// The button and slot of a mouse list row.
MouseRowTarget MouseRowToTarget(int row)
{
    if (row < DoubleClickRows)
        return {row / 2, row % 2};
    return {row - ClickableMouseButtonCount, 0};
}

// Adds one formatted row at the end of a list box.
void AddRow(HWND list, const char* text)
{
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Rebuilds the key list: one row per game function with its primary and secondary key.
void FillKeyList(HWND list)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int function = 0; function < GameFunctionCount; ++function) {
        const KeyAssignment& keys = Config.KeyAssignments[function];
        char row[64];
        std::snprintf(row, sizeof row, "%s\t%s\t%s", GameFunctionNames[function], keys.primary, keys.secondary);
        AddRow(list, row);
    }
}

// Rebuilds the mouse list: each button's single click, then the double click of buttons 0-3.
void FillMouseList(HWND list)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int button = 0; button < MouseButtonCount; ++button) {
        const MouseButtonAssignment& functions = Config.MouseButtonAssignments[button];
        char row[64];
        std::snprintf(row, sizeof row, "%s\t%s", MouseButtonNames[button], functions.single);
        AddRow(list, row);
        if (button < ClickableMouseButtonCount) {
            std::snprintf(row, sizeof row, "*%s\t%s", MouseButtonNames[button], functions.clicked);
            AddRow(list, row);
        }
    }
}

// Rebuilds the controller combo box and selects ControllerType, or row 0 when it is out of range.
void FillControllerTypes(HWND combo)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const char* name : ControllerTypeNames)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    const int32_t type = Config.ControllerType;
    SendMessageA(combo, CB_SETCURSEL, type >= 0 && type < ControllerTypeCount ? type : 0, 0);
}

// The selected row of a list of the dialog, -1 when none.
int SelectedRow(HWND dialog, int listId)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, listId, LB_GETCURSEL, 0, 0));
}

// Runs a selection dialog; after a Set rebuilds the lists and selects row again in listId.
// A cancelled selection counts as a change too.
void RunSelection(HWND dialog, int templateId, DLGPROC proc, int listId, int row)
{
    if (RunDialog(templateId, dialog, proc) == 0) {
        FillInputDevicesDialog(dialog);
        SendDlgItemMessageA(dialog, listId, LB_SETCURSEL, row, 0);
    }
    Config.ConfigChanged = 1;
}

// "Select Primary": the Select Key dialog for the primary key of the selected function.
void SelectPrimaryKey(HWND dialog)
{
    SelectedFunction = SelectedRow(dialog, IDC_KEY_LIST);
    SelectingSecondary = 0;
    if (SelectedFunction < 0)
        return;
    RunSelection(dialog, IDD_SELECT_KEY, SelectKeyDialogProc, IDC_KEY_LIST, SelectedFunction);
}

// "Select Secondary": as "Select Primary" for the secondary key, which the console refuses.
void SelectSecondaryKey(HWND dialog)
{
    SelectedFunction = SelectedRow(dialog, IDC_KEY_LIST);
    if (SelectedFunction == ShowConsoleFunction) {
        ShowMessage(dialog, "The console may be activated by one key only.", "Set Secondary Key",
                    MB_ICONINFORMATION);
        return;
    }
    SelectingSecondary = 1;
    if (SelectedFunction < 0)
        return;
    RunSelection(dialog, IDD_SELECT_KEY, SelectKeyDialogProc, IDC_KEY_LIST, SelectedFunction);
}

// "Select": the Select Function dialog for the click slot of the selected mouse row.
void SelectMouseFunction(HWND dialog)
{
    const int row = SelectedRow(dialog, IDC_MOUSE_LIST);
    if (row < 0)
        return;
    const MouseRowTarget target = MouseRowToTarget(row);
    MouseTargetKind = MouseTargetButton;
    MouseTargetIndex = target.button;
    MouseTargetClicked = target.clicked;
    RunSelection(dialog, IDD_SELECT_FUNCTION, SelectFunctionDialogProc, IDC_MOUSE_LIST, row);
}

// Any report of the controller combo box stores its selected row as the controller type.
void StoreControllerType(HWND dialog)
{
    Config.ControllerType = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_CONTROLLER_TYPE, CB_GETCURSEL, 0, 0));
    Config.ConfigChanged = 1;
}

} // namespace

void FillInputDevicesDialog(HWND dialog)
{
    FillKeyList(GetDlgItem(dialog, IDC_KEY_LIST));
    FillMouseList(GetDlgItem(dialog, IDC_MOUSE_LIST));
    FillControllerTypes(GetDlgItem(dialog, IDC_CONTROLLER_TYPE));
}

// Commands are told apart by the control number alone: every notification of a control counts
// as its command.
INT_PTR CALLBACK InputDevicesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_KEY_LIST, LB_SETTABSTOPS, std::size(KeyListTabStops),
                            reinterpret_cast<LPARAM>(KeyListTabStops));
        SendDlgItemMessageA(dialog, IDC_MOUSE_LIST, LB_SETTABSTOPS, std::size(MouseListTabStops),
                            reinterpret_cast<LPARAM>(MouseListTabStops));
        FillInputDevicesDialog(dialog);
        FitLabelsToText(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:                  // "Close" or Enter
        case IDCANCEL:              // Escape
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_CONTROLLER_TYPE:
            StoreControllerType(dialog);
            return TRUE;
        case IDC_SELECT_PRIMARY:
            SelectPrimaryKey(dialog);
            return TRUE;
        case IDC_SELECT_SECONDARY:
            SelectSecondaryKey(dialog);
            return TRUE;
        case IDC_SELECT_MOUSE:
            SelectMouseFunction(dialog);
            return TRUE;
        case IDC_ADVANCED:
            RunDialog(IDD_ADVANCED_MOUSE, dialog, AdvancedMouseDialogProc);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
