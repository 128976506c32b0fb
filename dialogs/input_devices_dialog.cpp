// Placeholder until this dialog is built.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK InputDevicesDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void FillInputDevicesDialog(HWND) {}
