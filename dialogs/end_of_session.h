// The end of the Windows session while the tool is open. With unsaved changes every window of
// the tool refuses it, gives Windows the reason on the main window and, once that answer has
// gone out, restores a minimized main window and brings forward the dialog on top or, with none
// over the main dialog, leaves as "Exit" does: the question, a save on Yes, the end. With
// nothing unsaved it lets the session end. Either way, a session that ends anyway ends the tool
// without writing anything: only the player saves.
#pragma once

#include <windows.h>

// Posted to the main window after a refusal, so that no dialog or message box holds up the
// answer to Windows.
inline constexpr UINT SessionEndRefused = WM_APP + 1;

// The answer of any window of the tool to WM_QUERYENDSESSION: TRUE when nothing is unsaved;
// FALSE otherwise, after giving the reason and posting SessionEndRefused (once per query).
LRESULT AnswerSessionQuery(HWND window);
// WM_ENDSESSION: when the session ends (ending TRUE), ends every dialog and message box open,
// from the front to the main dialog, without a question and without a save.
void FollowSessionEnd(HWND window, WPARAM ending);
// SessionEndRefused has reached the main window: true when there is still something unsaved
// and the session has not ended, so that the main window is to be closed as Escape closes it.
bool SessionRefusalStillHolds();
// Takes the reason back once nothing is unsaved (after every message a dialog handles), or
// when window, the main window that holds it, goes.
void TakeBackReasonWhenSaved();
void TakeBackReasonOf(HWND window);
// Forgets everything about an earlier session end: called as a main dialog starts.
void ForgetSessionEnd();

// The system's calls that give Windows the reason and take it back; tests put recorders in
// their place.
struct ShutdownReasonCalls {
    decltype(&ShutdownBlockReasonCreate) give;
    decltype(&ShutdownBlockReasonDestroy) takeBack;
};
extern ShutdownReasonCalls ShutdownReason;

// What Windows is told while changes are unsaved.
inline constexpr const wchar_t* UnsavedChangesReason = L"Your changes have not been saved.";
