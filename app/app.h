// The main routine of setup.exe and the pieces of it that tests call on their own.
#pragma once

#include <windows.h>

// The whole run: built-in bindings, loading "zorbax.cfg", the main dialog, release of the
// store and, after "Save and Run Zorbax", the start of the game. Only the instance handle is
// used; the tool takes no arguments. Returns the exit code: 0, or 1 when the game failed to
// start. Does not return when the settings store meets a fatal error (exit code 1).
int SetupMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);

// Starts "zorbax.exe" from the current folder with no arguments, in the tool's own environment
// and folder, without waiting for it: 0. When it cannot be started, shows "Failed starting
// VORNIX.EXE." in an error box and returns 1 once the player has closed it.
int StartGame();

// Lets libraries loaded later on the program's behalf (by the system's own libraries, say) come
// from the system folder only, never from the program's folder or the current folder. Called
// first thing at start; where the system cannot do that, the current folder is still left out.
void KeepLibrarySearchInSystemFolder();

// Shows a fatal message of the settings store in an error box, so that a player of this
// windowed program sees why it ends. Set as FatalErrorReporter by WinMain.
void ShowFatalError(const char* message);
