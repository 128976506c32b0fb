// Services that every dialog uses: running a dialog with the rules every dialog keeps, message
// boxes, and labels fitted to their text.
#include "dialogs/dialogs.h"

#include "config/config.h"
#include "dialogs/end_of_session.h"

namespace {

// True while a dialog or a message box of the tool is open over the dialog: the dialog manager
// disables the owner of a modal window while it is open.
bool IsCoveredByAnOpenDialog(HWND dialog)
{
    return !IsWindowEnabled(dialog);
}

// A close of the dialog (End task, the close box, a WM_CLOSE of another program's; the dialog
// manager turns it into Escape's command) or a press of one of its buttons, Enter and Escape
// included. The other reports of its controls, such as a list losing the focus to the dialog
// that opens, are neither.
bool IsCloseOrPress(UINT message, WPARAM wParam)
{
    return message == WM_CLOSE || (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED);
}

// Brings a minimized main window back, and with it the dialogs that were hidden as it was
// minimized (ShowWindow alone leaves them hidden under Wine), so that the one on top can come
// into view.
void RestoreMinimized(HWND main)
{
    if (!IsIconic(main)) return;
    ShowWindow(main, SW_RESTORE);
    ShowOwnedPopups(main, TRUE);
}

// Brings the dialog or message box in front of those open over dialog forward, where the player
// can finish it; a minimized main window comes back first, since the open one is hidden with it.
void ShowTheOpenDialog(HWND dialog)
{
    RestoreMinimized(GetAncestor(dialog, GA_ROOTOWNER));
    HWND open = FrontDialogOver(dialog);
    if (open != dialog) SetForegroundWindow(open);
}

// Gives a dialog's answer to a message whose result is not the handler's return value.
INT_PTR Answer(HWND dialog, LRESULT result)
{
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

// The procedure of every dialog that RunDialog runs: the rules every dialog keeps, then the
// dialog's own handler, which WM_INITDIALOG's parameter brings and DWLP_USER keeps. While a
// dialog or message box is open over the dialog, a close or a press only brings the open one
// forward, so that no dialog ends under an open one and no owner is enabled under it.
INT_PTR CALLBACK ServicesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        lParam = 0;
    }
    const auto handler = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (handler == nullptr) return FALSE;   // before WM_INITDIALOG
    switch (message) {
    case WM_CLOSE:
    case WM_COMMAND:
        if (IsCloseOrPress(message, wParam) && IsCoveredByAnOpenDialog(dialog)) {
            ShowTheOpenDialog(dialog);
            return TRUE;
        }
        break;
    case WM_QUERYENDSESSION:
        return Answer(dialog, AnswerSessionQuery(dialog));
    case WM_ENDSESSION:
        FollowSessionEnd(dialog, wParam);
        return Answer(dialog, 0);
    case SessionEndRefused:
        // The answer has gone out: a minimized main window is restored, then the dialog on top
        // comes forward, or the main dialog leaves as on Escape, with the question on leaving.
        if (!SessionRefusalStillHolds()) return TRUE;
        RestoreMinimized(dialog);
        return ServicesDialogProc(dialog, WM_COMMAND, IDCANCEL, 0);
    case WM_DESTROY:
        TakeBackReasonOf(dialog);
        break;
    default:
        break;
    }
    const INT_PTR result = handler(dialog, message, wParam, lParam);
    TakeBackReasonWhenSaved();
    return result;
}

// The system's own procedure of message boxes, which the tool's boxes hand every other message.
WNDPROC SystemBoxProc = nullptr;
// The thread's window-creation hook while a message box is being made, else null.
HHOOK BoxCreationHook = nullptr;

// The procedure of the tool's message boxes: the end of the session as in the dialogs.
LRESULT CALLBACK ToolBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return AnswerSessionQuery(box);
    case WM_ENDSESSION:
        FollowSessionEnd(box, wParam);
        return 0;
    default:
        return CallWindowProcW(SystemBoxProc, box, message, wParam, lParam);
    }
}

// Whether the window is of the dialog class, as a message box is.
bool IsDialogClass(HWND window)
{
    char kind[16] = {};
    GetClassNameA(window, kind, sizeof kind);
    return lstrcmpA(kind, "#32770") == 0;
}

// Window-creation hook: the first dialog-class window made while a message box is being shown
// is that box; it gets the tool's procedure, and the hook goes.
LRESULT CALLBACK CatchMessageBox(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && BoxCreationHook != nullptr && IsDialogClass(window)) {
        SystemBoxProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolBoxProc)));
        UnhookWindowsHookEx(BoxCreationHook);
        BoxCreationHook = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// Runs a modal dialog from the tool's own module through the services' procedure; its result
// is EndDialog's value. A dialog with no owner is a main dialog: a session end of an earlier
// one is forgotten.
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc)
{
    if (owner == nullptr) ForgetSessionEnd();
    return DialogBoxParamA(static_cast<HINSTANCE>(Config.AppInstance), MAKEINTRESOURCEA(templateId),
                           owner, ServicesDialogProc, reinterpret_cast<LPARAM>(proc));
}

// MessageBoxA with the tool's procedure given to the box as it is made.
int ShowMessage(HWND owner, const char* text, const char* caption, UINT type)
{
    BoxCreationHook = SetWindowsHookExA(WH_CBT, CatchMessageBox, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxA(owner, text, caption, type);
    if (BoxCreationHook != nullptr) {
        UnhookWindowsHookEx(BoxCreationHook);
        BoxCreationHook = nullptr;
    }
    return answer;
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
