// The main dialog: opens the two category dialogs, saves, leaves, or saves and starts the game.
#include "dialogs/dialogs.h"

#include <cstring>

#include "config/config.h"
#include "dialogs/resource.h"

static constexpr const char* SaveCaption = "Save Configuration Changes";
static constexpr const char* SavedText = "Configuration saved.";
static constexpr const char* SaveFailedText = "Failed writing zorbax.cfg. Your changes have not been saved.";
static constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";

// Gives the dialog class the tool's icon, so this and every later dialog of the run carry it.
static void SetToolIcon(HWND dialog)
{
    HICON icon = LoadIconA(static_cast<HINSTANCE>(Config.AppInstance), MAKEINTRESOURCEA(IDI_SETUP));
    SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

// Room for the failure sentence and the system's description of why.
static constexpr size_t FailedSaveTextSize = 1024;

// Appends the system's own words for error (access denied, disk full, in use) after an empty
// line; nothing when the system has none.
static void AppendSystemReason(char* text, size_t size, int error)
{
    char reason[FailedSaveTextSize / 2] = "";
    if (error <= 0 || FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     static_cast<DWORD>(error), 0, reason, sizeof(reason), nullptr) == 0) {
        return;
    }
    size_t length = std::strlen(reason);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' ')) {
        reason[--length] = '\0';
    }
    if (length > 0) {
        std::strncat(text, "\n\n", size - std::strlen(text) - 1);
        std::strncat(text, reason, size - std::strlen(text) - 1);
    }
}

// Saves the configuration; when the file could not be written, tells the player so and why,
// and returns 0, leaving the caller to keep the player's changes and the dialog as they are.
static int SaveOrReport(HWND dialog)
{
    if (SaveConfig() == 0) return 1;
    char text[FailedSaveTextSize] = "";
    std::strncat(text, SaveFailedText, sizeof(text) - 1);
    AppendSystemReason(text, sizeof(text), IniSaveError());
    ShowMessage(dialog, text, SaveCaption, MB_OK | MB_ICONERROR);
    return 0;
}

// "Save Configuration": save, mark the configuration as unchanged, and confirm; nothing is
// unsaved any more while the confirmation is up.
static void SaveConfiguration(HWND dialog)
{
    if (!SaveOrReport(dialog)) return;
    Config.ConfigChanged = 0;
    ShowMessage(dialog, SavedText, SaveCaption, MB_OK | MB_ICONINFORMATION);
}

// "Exit" (also Enter, Escape and the close box): offer to save a changed configuration, then
// leave; a Yes whose save failed keeps the dialog open.
static void ExitDialog(HWND dialog)
{
    if (Config.ConfigChanged != 0 &&
        ShowMessage(dialog, SaveNowText, SaveCaption, MB_YESNO | MB_ICONQUESTION) == IDYES &&
        !SaveOrReport(dialog)) {
        return;
    }
    EndDialog(dialog, 0);
}

// "Save and Run Zorbax": save without asking, then leave so that the main routine starts the
// game; a failed save keeps the dialog open and the game not started.
static void SaveAndRun(HWND dialog)
{
    if (!SaveOrReport(dialog)) return;
    Config.LaunchGame = 1;
    EndDialog(dialog, 0);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetToolIcon(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SAVE_CONFIGURATION: SaveConfiguration(dialog); return TRUE;
        case IDC_EXIT:               ExitDialog(dialog); return TRUE;
        case IDC_SAVE_AND_RUN:       SaveAndRun(dialog); return TRUE;
        case IDC_MUSIC_SOUND_VIDEO:  RunDialog(IDD_SOUND_VIDEO, dialog, SoundVideoDialogProc); return TRUE;
        case IDC_INPUT_DEVICES:      RunDialog(IDD_INPUT_DEVICES, dialog, InputDevicesDialogProc); return TRUE;
        default:                     return FALSE;
        }
    default:
        return FALSE;
    }
}
