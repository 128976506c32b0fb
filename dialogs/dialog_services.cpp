// Services that every dialog uses.
#include "dialogs/dialogs.h"

#include "config/config.h"

// Runs a modal dialog from the tool's own module; its result is EndDialog's value.
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc)
{
    return DialogBoxParamA(static_cast<HINSTANCE>(Config.AppInstance), MAKEINTRESOURCEA(templateId),
                           owner, proc, 0);
}
