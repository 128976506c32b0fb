// Placeholder until this dialog is built.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK MainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
