// The look of the six dialogs at the display's scaling: every label and button text fits its
// control when measured with the dialog's own font, no two controls overlap, and the dialog is
// drawn for the display's DPI in dialog units of Windows' template font scaled to it.
//
// The same test runs at 100 % (in dialog_tests) and at 150 % (dialog_look_150, in a Wine
// prefix set to 144 DPI); each run sets ZORBAX_EXPECTED_DPI to its DPI, so that a prefix at
// another scaling cannot pass unnoticed.
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"

namespace {

using LabelFitTest = DialogTest;

struct ShownDialog { int templateId; DLGPROC proc; const char* caption; };

constexpr ShownDialog Dialogs[] = {
    {IDD_MAIN, MainDialogProc, "Zorbax Configuration"},
    {IDD_SOUND_VIDEO, SoundVideoDialogProc, "Music, Sound and Video"},
    {IDD_INPUT_DEVICES, InputDevicesDialogProc, "Input Devices"},
    {IDD_ADVANCED_MOUSE, AdvancedMouseDialogProc, "Advanced Mouse Options"},
    {IDD_SELECT_KEY, SelectKeyDialogProc, "Select Primary Key"},
    {IDD_SELECT_FUNCTION, SelectFunctionDialogProc, "Select Function"},
};

// The DPI the display is expected to have, from ZORBAX_EXPECTED_DPI; 0 when not set.
UINT ExpectedDpi()
{
    const char* value = std::getenv("ZORBAX_EXPECTED_DPI");
    return value != nullptr ? static_cast<UINT>(std::atoi(value)) : 0;
}

// The window class of a control, such as "Static" or "Button".
std::string ClassOf(HWND control)
{
    char name[64] = {};
    GetClassNameA(control, name, sizeof name);
    return name;
}

// The text as the control draws it: "&" marks the next letter as the mnemonic and is not
// drawn ("&&" draws one), unless the control is a static with SS_NOPREFIX.
std::string DrawnText(HWND control)
{
    std::string text = WindowText(control);
    bool statik = ClassOf(control) == "Static";
    if (statik && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX) != 0) return text;
    std::string drawn;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        drawn += text[i];
    }
    return drawn;
}

// The width of text in the control's font, and that font's metrics.
SIZE MeasureText(HWND control, const std::string& text, TEXTMETRICA& metrics)
{
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size;
}

// The width a control leaves its text inside its client area: a static draws on all of it; a
// check box or radio button draws its box and a gap first; a push button keeps its text off
// its raised edges; a group box sets its caption in from both ends of its frame.
int TextRoom(HWND control, const TEXTMETRICA& metrics)
{
    RECT client;
    GetClientRect(control, &client);
    int width = client.right - client.left;
    if (ClassOf(control) != "Button") return width;
    UINT dpi = GetDpiForWindow(control);
    switch (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        return width - MulDiv(13, dpi, 96) - metrics.tmAveCharWidth / 2;
    case BS_GROUPBOX:
        return width - 2 * metrics.tmAveCharWidth;
    default:
        return width - 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    }
}

// The controls of a dialog in template order.
std::vector<HWND> Controls(HWND dialog)
{
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    return controls;
}

// A group box frames other controls, so it overlaps them by design.
bool IsGroupBox(HWND control)
{
    return ClassOf(control) == "Button" && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Every static and button text fits the room its control leaves it.
void ExpectTextsFit(HWND dialog)
{
    for (HWND control : Controls(dialog)) {
        std::string kind = ClassOf(control);
        if (kind != "Static" && kind != "Button") continue;
        std::string text = DrawnText(control);
        if (text.empty()) continue;
        TEXTMETRICA metrics = {};
        SIZE size = MeasureText(control, text, metrics);
        int room = TextRoom(control, metrics);
        EXPECT_LE(size.cx, room) << kind << " \"" << text << "\" is " << size.cx << " px wide in a room of "
                                 << room << " px";
    }
}

// The part of a control that shows on the screen: a static label shows only its text, set at
// its alignment, the rest of its rectangle is blank; any other control shows all of it.
RECT VisibleRect(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    std::string text = DrawnText(control);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (ClassOf(control) != "Static" || text.empty() || (style & SS_SUNKEN) != 0) return rect;
    TEXTMETRICA metrics = {};
    LONG width = MeasureText(control, text, metrics).cx;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:   rect.right = rect.left + width; break;
    case SS_RIGHT:  rect.left = rect.right - width; break;
    case SS_CENTER: rect.left += (rect.right - rect.left - width) / 2; rect.right = rect.left + width; break;
    default: break;
    }
    return rect;
}

// No two controls cover each other on the screen, except the controls a group box frames.
void ExpectNoOverlap(HWND dialog)
{
    std::vector<HWND> controls = Controls(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (IsGroupBox(controls[i]) || IsGroupBox(controls[j])) continue;
            RECT a = VisibleRect(controls[i]), b = VisibleRect(controls[j]), common;
            EXPECT_FALSE(IntersectRect(&common, &a, &b))
                << "\"" << WindowText(controls[i]) << "\" (" << GetDlgCtrlID(controls[i]) << ") and \""
                << WindowText(controls[j]) << "\" (" << GetDlgCtrlID(controls[j]) << ") overlap";
        }
    }
}

// The dialog is drawn for the display's DPI, with the dialog units of the templates' font as
// Windows draws it at 100 % ("MS Sans Serif" 8: 6 by 13 pixels for 4 by 8 units), scaled by
// the DPI: the whole dialog grows with the scaling, and a fallback to a font of other metrics
// (as when a Wine prefix lacks the bitmap fonts) does not pass.
void ExpectScaledForDisplay(HWND dialog)
{
    UINT dpi = GetDpiForWindow(dialog);
    if (UINT expected = ExpectedDpi(); expected != 0) {
        EXPECT_EQ(dpi, expected);
    }
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, MulDiv(6, dpi, 96)) << "dialog units across at " << dpi << " DPI";
    EXPECT_EQ(units.bottom, MulDiv(13, dpi, 96)) << "dialog units down at " << dpi << " DPI";
}

TEST_F(LabelFitTest, TextsFitAndControlsDoNotOverlapAtTheDisplaysScaling)
{
    SelectedFunction = 0;
    SelectingSecondary = 0;
    for (const ShownDialog& shown : Dialogs) {
        SCOPED_TRACE(shown.caption);
        RunDialogScript(shown.templateId, shown.proc, {
            Check(shown.caption, [](HWND dialog) {
                ExpectScaledForDisplay(dialog);
                ExpectTextsFit(dialog);
                ExpectNoOverlap(dialog);
            }),
            PressEscape(shown.caption),
        });
    }
}

}  // namespace
