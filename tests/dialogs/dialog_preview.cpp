// Shows one of the tool's dialogs on its own for a screenshot:
//   dialog_preview TEMPLATE RECT_FILE MILLISECONDS
// runs dialog TEMPLATE with its handler on the built-in configuration, writes the dialog's
// screen rectangle ("x y width height") to RECT_FILE once it is shown and painted, and ends
// the dialog after MILLISECONDS.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

namespace {

struct PreviewDialog { int templateId; DLGPROC proc; };

constexpr PreviewDialog PreviewDialogs[] = {
    {IDD_MAIN, MainDialogProc},
    {IDD_SOUND_VIDEO, SoundVideoDialogProc},
    {IDD_INPUT_DEVICES, InputDevicesDialogProc},
    {IDD_ADVANCED_MOUSE, AdvancedMouseDialogProc},
    {IDD_SELECT_KEY, SelectKeyDialogProc},
    {IDD_SELECT_FUNCTION, SelectFunctionDialogProc},
};

const char* RectFile = nullptr;
DWORD ShowFor = 3000;
DWORD Started = 0;
bool RectWritten = false;

// The tool's dialog in front: the visible, enabled top-level window of this thread.
BOOL CALLBACK FindShownDialog(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Writes the dialog's screen rectangle once, then ends the dialog when its time is up.
void CALLBACK PreviewTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    if (!RectWritten && GetTickCount() - Started > 500) {
        RECT rect;
        GetWindowRect(dialog, &rect);
        if (FILE* file = fopen(RectFile, "w")) {
            fprintf(file, "%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
            fclose(file);
        }
        RectWritten = true;
    }
    if (GetTickCount() - Started > ShowFor) EndDialog(dialog, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: dialog_preview TEMPLATE RECT_FILE MILLISECONDS\n");
        return 2;
    }
    int templateId = atoi(argv[1]);
    RectFile = argv[2];
    ShowFor = static_cast<DWORD>(atoi(argv[3]));
    InitCommonControls();
    Config.AppInstance = GetModuleHandleA(nullptr);
    SetDefaultBindings();
    for (const PreviewDialog& preview : PreviewDialogs) {
        if (preview.templateId != templateId) continue;
        Started = GetTickCount();
        UINT_PTR timer = SetTimer(nullptr, 0, 50, PreviewTick);
        INT_PTR result = RunDialog(templateId, nullptr, preview.proc);
        KillTimer(nullptr, timer);
        return result == -1 ? 1 : 0;
    }
    fprintf(stderr, "dialog_preview: no dialog %d\n", templateId);
    return 2;
}
