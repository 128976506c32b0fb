// Placeholder until this dialog is built.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK AdvancedMouseDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void FillAdvancedMouseDialog(HWND) {}
