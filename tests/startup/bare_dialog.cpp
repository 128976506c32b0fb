// The bare dialog program that setup.exe's start-up is measured against: the same resources
// (manifest, templates) and the same build, but its start only shows the main dialog's template
// with a dialog procedure that does nothing but end it.
#include <windows.h>
#include <commctrl.h>

#include "dialogs/resource.h"
#include "tests/startup/bare_startup.h"

namespace {

// Ends the dialog on Exit, Escape or the close box; nothing else.
INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    BareStartup();
    InitCommonControls();
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, BareDialogProc, 0));
}
