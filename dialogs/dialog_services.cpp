// Services that every dialog uses.
#include "dialogs/dialogs.h"

#include "config/config.h"

// Runs a modal dialog from the tool's own module; its result is EndDialog's value.
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc)
{
    return DialogBoxParamA(static_cast<HINSTANCE>(Config.AppInstance), MAKEINTRESOURCEA(templateId),
                           owner, proc, 0);
}

// Whether a control is a group box, whose frame surrounds other controls without covering them.
static bool IsGroupBox(HWND control)
{
    char kind[16] = {};
    GetClassNameA(control, kind, sizeof kind);
    return lstrcmpiA(kind, "Button") == 0 && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Whether any control of the dialog but label and the group boxes covers area (client pixels).
static bool AreaIsTaken(HWND dialog, HWND label, const RECT& area)
{
    for (HWND other = GetWindow(dialog, GW_CHILD); other != nullptr; other = GetWindow(other, GW_HWNDNEXT)) {
        if (other == label || IsGroupBox(other)) continue;
        RECT rect, common;
        GetWindowRect(other, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        if (IntersectRect(&common, &rect, &area)) return true;
    }
    return false;
}

// The size of a label's text on one line in its font, as the label draws it ("&" mnemonics).
static SIZE LabelTextSize(HWND label)
{
    char text[256] = {};
    int length = GetWindowTextA(label, text, sizeof text);
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT measured = {0, 0, 0, 0};
    UINT prefix = (GetWindowLongA(label, GWL_STYLE) & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
    DrawTextA(dc, text, length, &measured, DT_CALCRECT | DT_SINGLELINE | prefix);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    return {measured.right - measured.left, measured.bottom - measured.top};
}

// Widens single-line left-aligned labels to their text where the space beside them is free.
void FitLabelsToText(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    for (HWND label = GetWindow(dialog, GW_CHILD); label != nullptr; label = GetWindow(label, GW_HWNDNEXT)) {
        char kind[16] = {};
        GetClassNameA(label, kind, sizeof kind);
        LONG style = GetWindowLongA(label, GWL_STYLE);
        if (lstrcmpiA(kind, "Static") != 0 || (style & SS_TYPEMASK) != SS_LEFT || (style & SS_SUNKEN) != 0) continue;
        RECT rect;
        GetWindowRect(label, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        SIZE text = LabelTextSize(label);
        // A label tall enough for a second line is meant to wrap; one that fits stays as it is.
        if (text.cx <= rect.right - rect.left || rect.bottom - rect.top >= 2 * text.cy) continue;
        int width = text.cx;
        RECT gained = {rect.right, rect.top, rect.left + width, rect.bottom};
        if (gained.right > client.right || AreaIsTaken(dialog, label, gained)) continue;
        SetWindowPos(label, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
