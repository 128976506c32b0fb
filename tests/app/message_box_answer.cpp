#include "tests/app/message_box_answer.h"

#include <windows.h>

namespace {

// The message text of a box: the static control the system gives id 0xFFFF.
std::string BoxText(HWND box)
{
    char text[512] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

// Enumeration callback: stops at a static control that shows the system's error icon.
BOOL CALLBACK FindErrorIcon(HWND child, LPARAM found)
{
    const HICON errorIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32513));   // IDI_ERROR
    char className[32] = "";
    GetClassNameA(child, className, sizeof(className));
    if (lstrcmpiA(className, "Static") != 0)
        return TRUE;
    if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) != errorIcon)
        return TRUE;
    *reinterpret_cast<int*>(found) = 1;
    return FALSE;
}

// The box with that caption, waiting for it to appear; null after 15 s.
HWND WaitForBox(const char* caption)
{
    for (int tick = 0; tick < 300; ++tick) {
        const HWND box = FindWindowA("#32770", caption);
        if (box && IsWindowVisible(box))
            return box;
        Sleep(50);
    }
    return nullptr;
}

} // namespace

AnsweredBox AnswerMessageBox(const char* caption)
{
    AnsweredBox answer = {0, "", 0};
    const HWND box = WaitForBox(caption);
    if (!box)
        return answer;
    answer.found = 1;
    answer.text = BoxText(box);
    EnumChildWindows(box, FindErrorIcon, reinterpret_cast<LPARAM>(&answer.showsErrorIcon));
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return answer;
}
