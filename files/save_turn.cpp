// The save's turn among copies of the tool: a save opens the turn file beside the real target
// (making it when it is not there), locks it, and then makes sure that its name still leads to
// the locked file, since a holder removes it as its turn ends and a file removed so is nobody's
// turn. A save that finds the lock held waits for it, trying again every 50 ms for about a
// second; a turn file left by a killed copy or a power cut holds no lock and is simply taken.
#include "files/save_turn.h"

#include "files/fatal.h"
#include "files/hold_wait.h"
#include "files/save_file_system.h"
#include "files/temporary_name.h"

namespace {

// How often a save opens the turn file anew within one try, when the holder removed the one it
// had opened just before; only copies that keep ending turns at that instant make it run out.
constexpr int TurnReopens = 8;

// Opens the turn file beside the real target, naming it on the first try.
int OpenTurn(SaveSite* site)
{
    if (site->turnPath == nullptr) {
        SystemChar suffix[TurnFileSuffix.size() + 1];
        *PutLetters(TurnFileSuffix, suffix) = 0;
        site->turnPath = PathWithEnding(site->target, suffix);
        if (site->turnPath == nullptr) {
            return LastCallError();
        }
    }
    if (int error = StepFault(FileStep::Lock, site->turnPath)) {
        return error;
    }
    return OpenTurnFile(site->turnPath, &site->turn);
}

// One try at the turn: 0 when this save has it, or the error; the turn file is closed again
// unless the turn was had, and removed when the file system keeps no locks (it is nobody's).
int TryTurn(SaveFile* save)
{
    SaveSite* site = save->site;
    for (int reopen = 0; reopen < TurnReopens; ++reopen) {
        int error = OpenTurn(site);
        if (error == 0) {
            error = StepFault(FileStep::TurnLock, site->turnPath);
        }
        if (error == 0) {
            error = LockByte(site->turn);
        }
        if (error == 0 && StillNamed(site->turn, site->turnPath)) {
            return 0;
        }
        ReleaseTurn(save, LocksUnsupported(error));
        if (error != 0) {
            return error;
        }
    }
    return FileInUseError();
}

}  // namespace

Turn WaitForTurn(SaveFile* save, int* error)
{
    HoldWait wait{0};
    for (;;) {
        SetSystemError(0);
        *error = TryTurn(save);
        if (*error == 0) {
            return Turn::Taken;
        }
        if (LocksUnsupported(*error)) {
            return Turn::NoLocks;
        }
        if (!WaitOutHold(&wait, RefusalMayPass(save, *error))) {
            return Turn::Failed;
        }
    }
}

void ReleaseTurn(SaveFile* save, bool remove)
{
    SaveSite* site = save->site;
    if (site->turn == NoFile) {
        return;
    }
    if (remove) {
        RemoveOpenFile(site->turn, site->turnPath);
    }
    ReleaseLocked(site->turn);
}
