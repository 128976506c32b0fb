// Helpers shared by the Select Key and Select Function dialogs: both show one slot (a binding
// text, "" for none) in list 138 with the "None" check box 139, and both refuse a Set that has
// neither a row nor "None".
#pragma once

#include <windows.h>

#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

inline constexpr const char* BadSelectionText =
    "You must select a key, or tick the \"None\" box to specify a key to assign.";
inline constexpr const char* BadSelectionCaption = "Bad Selection";

// Selects the first row from the top that begins with text (letter case ignored); 1 when one
// was found, 0 when text is empty or no row begins with it.
inline int SelectRowBeginningWith(HWND list, const char* text)
{
    if (text[0] == '\0')
        return 0;
    return SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(text)) != LB_ERR;
}

// Selects the row of the slot's current binding, else of its built-in default, else row 0.
inline void PreselectRow(HWND dialog, const char* current, const char* builtIn)
{
    HWND list = GetDlgItem(dialog, IDC_SELECT_LIST);
    if (SelectRowBeginningWith(list, current) || SelectRowBeginningWith(list, builtIn))
        return;
    SendMessageA(list, LB_SETCURSEL, 0, 0);
}

// Shows the slot as it opens: "None" ticked and the list disabled when nothing is bound,
// otherwise the list enabled with a row preselected.
inline void ShowSlot(HWND dialog, const char* current, const char* builtIn)
{
    const int unbound = current[0] == '\0';
    CheckDlgButton(dialog, IDC_SELECT_NONE, unbound ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, IDC_SELECT_LIST), !unbound);
    if (!unbound)
        PreselectRow(dialog, current, builtIn);
}

// Follows a click on "None" (which has already toggled itself): ticked disables the list and
// keeps its selection; unticked enables it and preselects afresh.
inline void FollowNoneBox(HWND dialog, const char* current, const char* builtIn)
{
    const int none = IsDlgButtonChecked(dialog, IDC_SELECT_NONE) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDC_SELECT_LIST), !none);
    if (!none)
        PreselectRow(dialog, current, builtIn);
}

// The chosen row of the list, or -1 after telling the user that neither a row nor "None" is chosen.
inline int ChosenRowOrComplain(HWND dialog)
{
    const int row = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SELECT_LIST, LB_GETCURSEL, 0, 0));
    if (row < 0)
        ShowMessage(dialog, BadSelectionText, BadSelectionCaption, MB_ICONINFORMATION);
    return row;
}
