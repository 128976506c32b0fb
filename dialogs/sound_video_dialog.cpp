// Placeholder until this dialog is built.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK SoundVideoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void FillSoundVideoDialog(HWND) {}
