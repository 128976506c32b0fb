// The Music, Sound and Video dialog: every control writes straight into the configuration.
#include "dialogs/dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "config/config.h"
#include "dialogs/midi_devices.h"
#include "dialogs/resource.h"

// Adds a row of text to a drop-down list.
static void AddRow(HWND dialog, int list, const char* text)
{
    SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Selects a row of a drop-down list; row -1 clears the selection.
static void SelectRow(HWND dialog, int list, int row)
{
    SendDlgItemMessageA(dialog, list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// The selected row of a drop-down list, -1 when none.
static int SelectedRow(HWND dialog, int list)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0));
}

// The selected row of a list that always has one after filling; row 0 should it have none.
static int ChosenRow(HWND dialog, int list)
{
    int row = SelectedRow(dialog, list);
    return row < 0 ? 0 : row;
}

// Index of the last row of values that is not above value; 0 when none is.
static int LastRowNotAbove(const int32_t* values, int count, int32_t value)
{
    int row = 0;
    for (int i = 0; i < count; ++i) {
        if (values[i] <= value) row = i;
    }
    return row;
}

// Index of the closest screen resolution: a row no farther in width and in height than the
// pick so far replaces it, so ties go to the later row.
static int ClosestResolution(int32_t width, int32_t height)
{
    int row = 0;
    int64_t bestWidth = std::llabs(int64_t{width} - ScreenResolutions[0].width);
    int64_t bestHeight = std::llabs(int64_t{height} - ScreenResolutions[0].height);
    for (int i = 0; i < ScreenResolutionCount; ++i) {
        int64_t widthDistance = std::llabs(int64_t{width} - ScreenResolutions[i].width);
        int64_t heightDistance = std::llabs(int64_t{height} - ScreenResolutions[i].height);
        if (widthDistance <= bestWidth && heightDistance <= bestHeight) {
            row = i;
            bestWidth = widthDistance;
            bestHeight = heightDistance;
        }
    }
    return row;
}

// Index of the renderer row whose id is renderer (the last such); 0 when none is.
static int RendererRow(int32_t renderer)
{
    int row = 0;
    for (int i = 0; i < RendererCount; ++i) {
        if (RendererIds[i] == renderer) row = i;
    }
    return row;
}

// Fills the music list with one row per MIDI output device and shows the music state; a
// device number past the last device becomes the last device (-1 when there is none), as the
// file's value rather than the player's change.
static void FillMusic(HWND dialog)
{
    uint32_t count = MidiOutputCount();
    SendDlgItemMessageA(dialog, IDC_MUSIC_DEVICE, CB_RESETCONTENT, 0, 0);
    for (uint32_t device = 0; device < count; ++device) {
        char name[32];
        MidiOutputName(device, name, sizeof name);
        AddRow(dialog, IDC_MUSIC_DEVICE, name);
    }
    if (Config.MusicDevice < 0) {
        CheckDlgButton(dialog, IDC_MUSIC_ENABLED, BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, IDC_MUSIC_DEVICE), FALSE);
        SelectRow(dialog, IDC_MUSIC_DEVICE, 0);
        return;
    }
    if (static_cast<uint32_t>(Config.MusicDevice) >= count) {
        CorrectFileSetting(&ConfigState::MusicDevice, static_cast<int32_t>(count - 1));
    }
    CheckDlgButton(dialog, IDC_MUSIC_ENABLED, BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, IDC_MUSIC_DEVICE), TRUE);
    SelectRow(dialog, IDC_MUSIC_DEVICE, Config.MusicDevice);
}

// Fills a list with the numbers of values, each followed by unit, and selects the last not
// above current.
static void FillNumberList(HWND dialog, int list, const int32_t* values, int count,
                           const char* unit, int32_t current)
{
    SendDlgItemMessageA(dialog, list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d%s", static_cast<int>(values[i]), unit);
        AddRow(dialog, list, text);
    }
    SelectRow(dialog, list, LastRowNotAbove(values, count, current));
}

// Fills the resolution list and selects the row closest to the configured screen size.
static void FillResolutions(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_RESETCONTENT, 0, 0);
    for (const ScreenResolution& resolution : ScreenResolutions) {
        char text[24];
        snprintf(text, sizeof text, "%dx%d", static_cast<int>(resolution.width),
                 static_cast<int>(resolution.height));
        AddRow(dialog, IDC_RESOLUTION, text);
    }
    SelectRow(dialog, IDC_RESOLUTION, ClosestResolution(Config.ScreenWidth, Config.ScreenHeight));
}

// Fills the renderer list and selects the configured renderer.
static void FillRenderers(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_RENDERER, CB_RESETCONTENT, 0, 0);
    for (const char* name : RendererNames) AddRow(dialog, IDC_RENDERER, name);
    SelectRow(dialog, IDC_RENDERER, RendererRow(Config.Renderer));
}

void FillSoundVideoDialog(HWND dialog)
{
    FillMusic(dialog);
    CheckDlgButton(dialog, IDC_SOUND_ENABLED, Config.FXDevice >= 0 ? BST_CHECKED : BST_UNCHECKED);
    FillNumberList(dialog, IDC_VOICES, VoiceCounts, VoiceCountCount, "", Config.NumVoices);
    CheckDlgButton(dialog, IDC_8BIT, Config.NumBits == 8 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_16BIT, Config.NumBits == 8 ? BST_UNCHECKED : BST_CHECKED);
    FillNumberList(dialog, IDC_SAMPLE_RATE, MixRates, MixRateCount, " Hz", Config.MixRate);
    FillResolutions(dialog);
    FillRenderers(dialog);
    if (Config.ScreenMode != 0) CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
}

// True when the check box or radio button is ticked.
static bool IsTicked(HWND dialog, int button)
{
    return IsDlgButtonChecked(dialog, button) == BST_CHECKED;
}

// The music "Enabled" box: off disables the list and turns music off; on enables the list
// and plays on the device selected there (-1 when none is).
static void StoreMusicEnabled(HWND dialog)
{
    bool enabled = IsTicked(dialog, IDC_MUSIC_ENABLED);
    EnableWindow(GetDlgItem(dialog, IDC_MUSIC_DEVICE), enabled ? TRUE : FALSE);
    Config.MusicDevice = enabled ? SelectedRow(dialog, IDC_MUSIC_DEVICE) : -1;
}

// Stores what the control with that number shows; false for a number that is no setting.
// Lists are stored on every report they make (focus, opening, closing, choice), and each
// store counts as a change.
static bool StoreControl(HWND dialog, int control)
{
    switch (control) {
    case IDC_MUSIC_ENABLED: StoreMusicEnabled(dialog); break;
    case IDC_MUSIC_DEVICE:  Config.MusicDevice = SelectedRow(dialog, IDC_MUSIC_DEVICE); break;
    case IDC_SOUND_ENABLED: Config.FXDevice = IsTicked(dialog, IDC_SOUND_ENABLED) ? 0 : -1; break;
    case IDC_VOICES:        Config.NumVoices = VoiceCounts[ChosenRow(dialog, IDC_VOICES)]; break;
    case IDC_8BIT:          Config.NumBits = 8; break;
    case IDC_16BIT:         Config.NumBits = 16; break;
    case IDC_SAMPLE_RATE:   Config.MixRate = MixRates[ChosenRow(dialog, IDC_SAMPLE_RATE)]; break;
    case IDC_RESOLUTION: {
        const ScreenResolution& resolution = ScreenResolutions[ChosenRow(dialog, IDC_RESOLUTION)];
        Config.ScreenWidth = resolution.width;
        Config.ScreenHeight = resolution.height;
        break;
    }
    case IDC_FULLSCREEN:    Config.ScreenMode = IsTicked(dialog, IDC_FULLSCREEN) ? 1 : 0; break;
    case IDC_RENDERER:      Config.Renderer = RendererIds[ChosenRow(dialog, IDC_RENDERER)]; break;
    default:                return false;
    }
    Config.ConfigChanged = 1;
    return true;
}

INT_PTR CALLBACK SoundVideoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        FillSoundVideoDialog(dialog);
        FitLabelsToText(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return StoreControl(dialog, LOWORD(wParam)) ? TRUE : FALSE;
        }
    default:
        return FALSE;
    }
}
