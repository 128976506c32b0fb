// Fatal errors of the settings store made visible: setup.exe has no console to print on.
#include "app/app.h"

void ShowFatalError(const char* message)
{
    MessageBoxA(nullptr, message, "Zorbax Setup", MB_OK | MB_ICONERROR);
}
