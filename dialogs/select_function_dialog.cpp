// Select Function dialog: binds one game function, or none, to the mouse target that its caller
// chose (MouseTargetKind, MouseTargetIndex, MouseTargetClicked): the single or double click
// of a mouse button, or one direction of mouse movement. The list is in table order, so a row
// number is a function index.
#include <cstdio>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "dialogs/selection_list.h"

namespace {

// The words that name the directions of mouse movement 0-3 in the label.
constexpr const char* DirectionWords[MouseDirectionCount] = {"Left", "Right", "Up", "Cown"};

// True when the target is a direction of mouse movement rather than a mouse button.
bool TargetIsDirection()
{
    return MouseTargetKind == MouseTargetDigitalAxis;
}

// The function slot being bound.
const char*& FunctionSlot()
{
    if (TargetIsDirection())
        return Config.MouseDigitalAxes[MouseTargetIndex];
    MouseButtonAssignment& button = Config.MouseButtonAssignments[MouseTargetIndex];
    return MouseTargetClicked != 0 ? button.clicked : button.single;
}

// The built-in function of the slot being bound ("" when there is none).
const char* BuiltInFunction()
{
    if (TargetIsDirection())
        return DefaultMouseDigitalAxes[MouseTargetIndex];
    return MouseTargetClicked != 0 ? DefaultMouseButtonsClicked[MouseTargetIndex]
                                   : DefaultMouseButtons[MouseTargetIndex];
}

// Target label, the function list in table order and the slot's state.
void InitSelectFunctionDialog(HWND dialog)
{
    char label[64];
    std::snprintf(label, sizeof label, "%s %s%s", TargetIsDirection() ? "Mouse Digital" : "Mouse",
                  TargetIsDirection() ? DirectionWords[MouseTargetIndex] : MouseButtonNames[MouseTargetIndex],
                  MouseTargetClicked != 0 ? " (Doubleclicked)" : "");
    SetDlgItemTextA(dialog, IDC_SELECT_TARGET, label);

    HWND list = GetDlgItem(dialog, IDC_SELECT_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const char* function : GameFunctionNames)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(function));
    ShowSlot(dialog, FunctionSlot(), BuiltInFunction());
}

// Set: stores "" for "None", else the function of the chosen row number, and ends with 0;
// stays open when nothing is chosen.
void SetFunction(HWND dialog)
{
    if (IsDlgButtonChecked(dialog, IDC_SELECT_NONE) == BST_CHECKED) {
        FunctionSlot() = "";
    } else {
        const int row = ChosenRowOrComplain(dialog);
        if (row < 0)
            return;
        FunctionSlot() = GameFunctionNames[row];
    }
    Config.ConfigChanged = 1;
    EndDialog(dialog, 0);
}

} // namespace

// Commands are told apart by the whole wParam: only clicks (notification 0), Enter and Escape
// count, so the list's own notifications and double clicks do nothing.
INT_PTR CALLBACK SelectFunctionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitSelectFunctionDialog(dialog);
        FitLabelsToText(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:              // "&Set" or Enter
            SetFunction(dialog);
            return TRUE;
        case IDCANCEL:          // "&Cancel" or Escape
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_SELECT_NONE:   // "None"
            FollowNoneBox(dialog, FunctionSlot(), BuiltInFunction());
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
