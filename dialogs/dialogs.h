// The tool's dialogs: one handler per template, and the fill routines that put the
// configuration state into their controls. All dialogs are modal and run from AppInstance.
#pragma once

#include <windows.h>

// Runs the modal dialog of template templateId with handler proc; returns EndDialog's value,
// -1 when the dialog cannot be created.
INT_PTR RunDialog(int templateId, HWND owner, DLGPROC proc);

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK SoundVideoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillSoundVideoDialog(HWND dialog);

INT_PTR CALLBACK InputDevicesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillInputDevicesDialog(HWND dialog);

INT_PTR CALLBACK SelectKeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK SelectFunctionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK AdvancedMouseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillAdvancedMouseDialog(HWND dialog);
