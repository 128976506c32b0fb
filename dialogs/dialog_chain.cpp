// The chain of dialogs and message boxes open over one another: which of them is in front, the
// one the player can act in. Both the dialogs' services and the end of the session ask it.
#include "dialogs/dialogs.h"

namespace {

struct OpenWindowSearch { HWND under; HWND front; };

// Whether window is owned by under, directly or through other owned windows.
bool IsOwnedBy(HWND window, HWND under)
{
    for (HWND owner = GetWindow(window, GW_OWNER); owner != nullptr; owner = GetWindow(owner, GW_OWNER))
        if (owner == under) return true;
    return false;
}

// EnumThreadWindows callback: keeps the visible, enabled window owned by search->under. Of the
// modal windows open over a dialog only the one in front is enabled: each disables its owner.
BOOL CALLBACK MatchOpenWindow(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<OpenWindowSearch*>(lParam);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) || !IsOwnedBy(window, search->under)) return TRUE;
    search->front = window;
    return FALSE;
}

}  // namespace

// The visible, enabled window of the dialog's thread owned by it, else the dialog.
HWND FrontDialogOver(HWND dialog)
{
    OpenWindowSearch search{dialog, dialog};
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), MatchOpenWindow, reinterpret_cast<LPARAM>(&search));
    return search.front;
}
