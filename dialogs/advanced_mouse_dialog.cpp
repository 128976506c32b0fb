// Advanced Mouse Options dialog: the scale of each mouse axis, the aiming mode, the analog
// function of each axis and the function of each direction of mouse movement.
#include <cmath>
#include <cstdio>

#include <windows.h>
#include <commctrl.h>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

namespace {

// The scale track bars count in tenths from -4.0 to 4.0, with a tick every 0.5 and Page Up /
// Page Down moving by 1.0.
constexpr int ScalePositionMin = -40;
constexpr int ScalePositionMax = 40;
constexpr int ScaleThumbLength = 16;
constexpr int ScaleTickFrequency = 5;
constexpr int ScalePageSize = 10;
constexpr int32_t ScaleOne = 65536;   // 1.0 in 16.16 fixed point

// Track bar and label of each axis (0 = X, 1 = Y).
struct ScaleControls { int trackBar; int label; };
constexpr ScaleControls AxisScaleControls[MouseAxisCount] = {
    {IDC_X_SCALE, IDC_X_SCALE_LABEL},
    {IDC_Y_SCALE, IDC_Y_SCALE_LABEL},
};

// Analog function list of each axis; row 0 is empty ("none"), row r is AnalogAxisNames[r - 1].
constexpr int AnalogLists[MouseAxisCount] = {IDC_ANALOG_X, IDC_ANALOG_Y};

// Button of each direction of mouse movement: 0 left, 1 right, 2 up, 3 down.
constexpr int DirectionButtons[MouseDirectionCount] = {
    IDC_DIGITAL_LEFT, IDC_DIGITAL_RIGHT, IDC_DIGITAL_UP, IDC_DIGITAL_DOWN,
};

// Track bar position of a scale: the ceiling of the scale in tenths.
int ScaleToPosition(int32_t scale)
{
    return static_cast<int>(std::ceil(scale / 6553.6));
}

// Scale of a track bar position, truncated toward zero.
int32_t PositionToScale(int position)
{
    return position * ScaleOne / 10;
}

// Writes a position in tenths into a label: "-1.5", or " 1.5" with a blank for the sign.
void ShowScale(HWND dialog, int labelId, int position)
{
    char text[16];
    if (position < 0)
        std::snprintf(text, sizeof text, "-%d.%d", -position / 10, -position % 10);
    else
        std::snprintf(text, sizeof text, " %d.%d", position / 10, position % 10);
    SetDlgItemTextA(dialog, labelId, text);
}

// Range, thumb, ticks and page size of both scale track bars.
void SetUpScaleTrackBars(HWND dialog)
{
    for (const ScaleControls& controls : AxisScaleControls) {
        HWND trackBar = GetDlgItem(dialog, controls.trackBar);
        SendMessageA(trackBar, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(ScalePositionMin), ScalePositionMax));
        SendMessageA(trackBar, TBM_SETTHUMBLENGTH, ScaleThumbLength, 0);
        SendMessageA(trackBar, TBM_SETTICFREQ, ScaleTickFrequency, 0);
        SendMessageA(trackBar, TBM_SETPAGESIZE, 0, ScalePageSize);
    }
}

// Track bars and labels from the stored scales; the label shows the position even when the
// track bar has to hold it at an end.
void FillScales(HWND dialog)
{
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        const int position = ScaleToPosition(Config.MouseAnalogScale[axis]);
        SendDlgItemMessageA(dialog, AxisScaleControls[axis].trackBar, TBM_SETPOS, TRUE, position);
        ShowScale(dialog, AxisScaleControls[axis].label, position);
    }
}

// Analog lists: the empty row, then the analog functions; selects each axis's function.
void FillAnalogLists(HWND dialog)
{
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        HWND list = GetDlgItem(dialog, AnalogLists[axis]);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        for (const char* name : AnalogAxisNames)
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageA(list, CB_SETCURSEL, Config.MouseAnalogAxes[axis] + 1, 0);
    }
}

// Any report of an analog list stores its selected row as the axis's function (row 0: none).
void StoreAnalogAxis(HWND dialog, int axis)
{
    const int row = static_cast<int>(SendDlgItemMessageA(dialog, AnalogLists[axis], CB_GETCURSEL, 0, 0));
    Config.MouseAnalogAxes[axis] = row - 1;
    Config.ConfigChanged = 1;
}

// Stores the aiming mode of a click on one of its radio buttons (1 momentary, 0 toggle).
void StoreMouseAiming(int32_t aiming)
{
    Config.MouseAiming = aiming;
    Config.ConfigChanged = 1;
}

// Any movement of a scale track bar: shows and stores its position. 0 when the window is not
// one of the two track bars.
int FollowScaleTrackBar(HWND dialog, HWND trackBar)
{
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        if (trackBar != GetDlgItem(dialog, AxisScaleControls[axis].trackBar))
            continue;
        const int position = static_cast<int>(SendMessageA(trackBar, TBM_GETPOS, 0, 0));
        ShowScale(dialog, AxisScaleControls[axis].label, position);
        Config.MouseAnalogScale[axis] = PositionToScale(position);
        Config.ConfigChanged = 1;
        return TRUE;
    }
    return FALSE;
}

// A direction button: the Select Function dialog for that direction; refills after a Set.
// The Select Function dialog sets ConfigChanged itself, and a cancel changes nothing.
void SelectDirectionFunction(HWND dialog, int direction)
{
    MouseTargetKind = MouseTargetDigitalAxis;
    MouseTargetIndex = direction;
    MouseTargetClicked = 0;
    if (RunDialog(IDD_SELECT_FUNCTION, dialog, SelectFunctionDialogProc) == 0)
        FillAdvancedMouseDialog(dialog);
}

} // namespace

void FillAdvancedMouseDialog(HWND dialog)
{
    FillScales(dialog);
    CheckDlgButton(dialog, Config.MouseAiming != 0 ? IDC_MOMENTARY : IDC_TOGGLE, BST_CHECKED);
    FillAnalogLists(dialog);
    for (int direction = 0; direction < MouseDirectionCount; ++direction)
        SetDlgItemTextA(dialog, DirectionButtons[direction], Config.MouseDigitalAxes[direction]);
}

// Commands are told apart by the control number alone: every notification of a control counts
// as its command. Track bar reports count whatever their scroll code.
INT_PTR CALLBACK AdvancedMouseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetUpScaleTrackBars(dialog);
        FillAdvancedMouseDialog(dialog);
        FitLabelsToText(dialog);
        return TRUE;
    case WM_HSCROLL:
        return FollowScaleTrackBar(dialog, reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:                  // "Close" or Enter
        case IDCANCEL:              // Escape
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_MOMENTARY:
            StoreMouseAiming(1);
            return TRUE;
        case IDC_TOGGLE:
            StoreMouseAiming(0);
            return TRUE;
        case IDC_ANALOG_X:
            StoreAnalogAxis(dialog, 0);
            return TRUE;
        case IDC_ANALOG_Y:
            StoreAnalogAxis(dialog, 1);
            return TRUE;
        case IDC_DIGITAL_UP:
            SelectDirectionFunction(dialog, 2);
            return TRUE;
        case IDC_DIGITAL_LEFT:
            SelectDirectionFunction(dialog, 0);
            return TRUE;
        case IDC_DIGITAL_RIGHT:
            SelectDirectionFunction(dialog, 1);
            return TRUE;
        case IDC_DIGITAL_DOWN:
            SelectDirectionFunction(dialog, 3);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
