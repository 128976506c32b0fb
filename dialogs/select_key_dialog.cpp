// Placeholder until this dialog is built.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK SelectKeyDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
