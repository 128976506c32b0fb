// Select Key dialog: binds one key, or none, to the primary or secondary slot of the game
// function that the Input Devices dialog chose (SelectedFunction, SelectingSecondary).
// The list sorts itself, so a row is turned back into a key by its text, never its number.
#include <cstdio>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "dialogs/selection_list.h"

namespace {

// The key slot being bound.
const char*& KeySlot()
{
    KeyAssignment& keys = Config.KeyAssignments[SelectedFunction];
    return SelectingSecondary != 0 ? keys.secondary : keys.primary;
}

// The built-in key of the slot being bound ("" when there is none).
const char* BuiltInKey()
{
    const DefaultKeyRow& row = DefaultKeyTable[SelectedFunction];
    return SelectingSecondary != 0 ? row.secondary : row.primary;
}

// Caption, function name, the key list in table order (the list sorts it) and the slot's state.
void InitSelectKeyDialog(HWND dialog)
{
    char caption[32];
    std::snprintf(caption, sizeof caption, "Select %s Key", SelectingSecondary != 0 ? "Secondary" : "Primary");
    SetWindowTextA(dialog, caption);
    SetDlgItemTextA(dialog, IDC_SELECT_TARGET, GameFunctionNames[SelectedFunction]);

    HWND list = GetDlgItem(dialog, IDC_SELECT_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const char* key : KeyNames)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
    ShowSlot(dialog, KeySlot(), BuiltInKey());
}

// Set: stores "" for "None", else the KeyNames entry equal to the chosen row's text, and ends
// with 0; stays open when nothing is chosen.
void SetKey(HWND dialog)
{
    if (IsDlgButtonChecked(dialog, IDC_SELECT_NONE) == BST_CHECKED) {
        KeySlot() = "";
    } else {
        const int row = ChosenRowOrComplain(dialog);
        if (row < 0)
            return;
        char text[16] = "";
        if (SendDlgItemMessageA(dialog, IDC_SELECT_LIST, LB_GETTEXTLEN, row, 0) < LRESULT{sizeof text})
            SendDlgItemMessageA(dialog, IDC_SELECT_LIST, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        KeySlot() = FindKeyName(text);
    }
    Config.ConfigChanged = 1;
    EndDialog(dialog, 0);
}

} // namespace

// Commands are told apart by the whole wParam: only clicks (notification 0), Enter and Escape
// count, so the list's own notifications and double clicks do nothing.
INT_PTR CALLBACK SelectKeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitSelectKeyDialog(dialog);
        FitLabelsToText(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:              // "&Set" or Enter
            SetKey(dialog);
            return TRUE;
        case IDCANCEL:          // "&Cancel" or Escape
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_SELECT_NONE:   // "None"
            FollowNoneBox(dialog, KeySlot(), BuiltInKey());
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
