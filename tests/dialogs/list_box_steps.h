// Reading list boxes and track bars, and acting on them as a person does, for the tests of the
// Input Devices, Select Key, Select Function and Advanced Mouse Options dialogs. Each action
// is a Check step of the harness that posts the input, so it takes effect in the modal loop.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/dialogs/harness.h"

// The selected row of a list box, -1 for none.
inline int ListBoxSelection(HWND dialog, int list)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0));
}

// The text of one list box row.
inline std::string ListBoxRow(HWND dialog, int list, int row)
{
    char text[256] = {};
    SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

// Every row of a list box, in shown order.
inline std::vector<std::string> ListBoxRows(HWND dialog, int list)
{
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.push_back(ListBoxRow(dialog, list, row));
    return rows;
}

// The text of the selected row, "" for none.
inline std::string ListBoxSelectedText(HWND dialog, int list)
{
    const int row = ListBoxSelection(dialog, list);
    return row < 0 ? std::string() : ListBoxRow(dialog, list, row);
}

// The row whose whole text is text (letter case ignored), -1 when none.
inline int ListBoxRowOf(HWND dialog, int list, const char* text)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text)));
}

// Scrolls a row into view and posts mouse clicks (clicks = 1 or 2) in its middle.
inline void PostRowClicks(HWND dialog, int list, int row, int clicks)
{
    HWND box = GetDlgItem(dialog, list);
    if (!IsWindowEnabled(box)) {
        ADD_FAILURE() << "list " << list << " is disabled";
        return;
    }
    SendMessageA(box, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
    RECT rect{};
    SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(box, WM_LBUTTONUP, 0, at);
    if (clicks == 2) {
        PostMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(box, WM_LBUTTONUP, 0, at);
    }
}

// Clicks a row of a list box.
inline UserStep ClickRow(const char* window, int list, int row)
{
    return Check(window, [list, row](HWND dialog) { PostRowClicks(dialog, list, row, 1); });
}

// Clicks the row of a list box whose text is text.
inline UserStep ClickRowOf(const char* window, int list, std::string text)
{
    return Check(window, [list, text](HWND dialog) {
        const int row = ListBoxRowOf(dialog, list, text.c_str());
        ASSERT_GE(row, 0) << "no row " << text;
        PostRowClicks(dialog, list, row, 1);
    });
}

// Double-clicks a row of a list box.
inline UserStep DoubleClickRow(const char* window, int list, int row)
{
    return Check(window, [list, row](HWND dialog) { PostRowClicks(dialog, list, row, 2); });
}

// A key press on the focused control of the window.
inline UserStep PressKey(const char* window, int key)
{
    UserStep step;
    step.window = window;
    step.kind = StepKind::Key;
    step.value = key;
    return step;
}

// The position of a track bar.
inline int TrackBarPosition(HWND dialog, int trackBar)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, trackBar, TBM_GETPOS, 0, 0));
}
