// The end of the Windows session while the tool is open: the answer of every window, the reason
// given to Windows, and the end of the dialogs when the session ends; see end_of_session.h.
#include "dialogs/end_of_session.h"

#include "config/config.h"
#include "dialogs/dialogs.h"

ShutdownReasonCalls ShutdownReason = {ShutdownBlockReasonCreate, ShutdownBlockReasonDestroy};

namespace {

struct SessionEndState {
    HWND reasonOn;          // the main window while Windows has the reason, else null
    bool refusalPosted;     // SessionEndRefused is on its way to the main window
    bool ended;             // the session ended: nothing is asked or written any more
};

SessionEndState SessionEnd = {};

// The main window of the chain of dialogs that window belongs to: its first owner.
HWND MainWindowOf(HWND window)
{
    return GetAncestor(window, GA_ROOTOWNER);
}

// Tells Windows, once, why the session may not end now.
void GiveReason(HWND main)
{
    if (SessionEnd.reasonOn == main)
        return;
    ShutdownReason.give(main, UnsavedChangesReason);
    SessionEnd.reasonOn = main;
}

} // namespace

LRESULT AnswerSessionQuery(HWND window)
{
    if (Config.ConfigChanged == 0) {
        TakeBackReasonWhenSaved();
        return TRUE;
    }
    HWND main = MainWindowOf(window);
    GiveReason(main);
    if (!SessionEnd.refusalPosted && PostMessageA(main, SessionEndRefused, 0, 0))
        SessionEnd.refusalPosted = true;
    return FALSE;
}

void FollowSessionEnd(HWND window, WPARAM ending)
{
    if (!ending)
        return;
    SessionEnd.ended = true;
    for (HWND open = FrontDialogOver(MainWindowOf(window)); open != nullptr; open = GetWindow(open, GW_OWNER))
        EndDialog(open, IDCANCEL);
}

bool SessionRefusalStillHolds()
{
    SessionEnd.refusalPosted = false;
    return !SessionEnd.ended && Config.ConfigChanged != 0;
}

void TakeBackReasonWhenSaved()
{
    if (SessionEnd.reasonOn != nullptr && Config.ConfigChanged == 0)
        TakeBackReasonOf(SessionEnd.reasonOn);
}

void TakeBackReasonOf(HWND window)
{
    if (SessionEnd.reasonOn != window)
        return;
    ShutdownReason.takeBack(window);
    SessionEnd.reasonOn = nullptr;
}

void ForgetSessionEnd()
{
    SessionEnd = {};
}
