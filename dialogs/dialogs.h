// The tool's dialogs: one handler per template, and the fill routines that put the
// configuration state into their controls. All dialogs are modal and run from AppInstance.
#pragma once

#include <windows.h>

// Runs the modal dialog of template templateId with handler proc; returns EndDialog's value,
// -1 when the dialog cannot be created. The handler gets every message from WM_INITDIALOG on,
// with creation parameter 0, except those that the rules every dialog keeps take care of: while
// a dialog or message box is open over the dialog, a close of it (End task, the close box, a
// WM_CLOSE from another program, Enter or Escape posted to it) and a press of its buttons only
// bring the open one forward; and the end of the Windows session (end_of_session.h).
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc);

// Shows a message box owned by a dialog, as MessageBoxA does; the box answers the end of the
// Windows session as the dialogs do.
int ShowMessage(HWND owner, const char* text, const char* caption, UINT type);

// The dialog or message box in front of those open over dialog (owned by it, directly or
// through others): the one the player can act in. dialog itself when none is open over it.
HWND FrontDialogOver(HWND dialog);

// Widens each left-aligned label whose text is wider than the label into the blank space on its
// right, when no other control is there; called by the handlers once their labels are set. The
// templates leave some labels no room to spare at 100 %, and at other scalings the font's
// bitmap sizes do not grow in step with the dialog units, so such a label would wrap and show
// only its first word.
void FitLabelsToText(HWND dialog);

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK SoundVideoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillSoundVideoDialog(HWND dialog);

INT_PTR CALLBACK InputDevicesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillInputDevicesDialog(HWND dialog);

INT_PTR CALLBACK SelectKeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK SelectFunctionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK AdvancedMouseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillAdvancedMouseDialog(HWND dialog);
