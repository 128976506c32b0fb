// The file side of a save, in the order its steps run. The new text goes to a temporary file
// that this save creates exclusively beside the target, under a name of its own, so that no file
// of anybody else's is ever truncated, followed or removed; once it is on the disk, it is renamed
// over the target in one step, so that whenever the save is cut short the target is the whole
// old file or the whole new one. The system calls of each step are in save_file_windows.cpp and
// save_file_posix.cpp.
#include "files/save_file.h"

#include "files/fatal.h"
#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/save_file_system.h"

int SaveErrorCode = 0;

namespace {

// How many temporary names a save tries before it gives up; each is a new 64-bit number, so
// only a fault, never a folder full of files, makes a save reach this.
constexpr int TemporaryNameTries = 1000;

// Records the error of the step that failed first in this save; always false.
bool Fail(int error)
{
    if (SaveErrorCode == 0) {
        SaveErrorCode = error != 0 ? error : GenericWriteFault();
    }
    return false;
}

// Fails with error unless it is 0.
bool Succeeded(int error)
{
    return error == 0 || Fail(error);
}

// Clears the system's error before a step, so that a failure without a cause of its own is not
// blamed on something earlier.
void ClearSystemError()
{
    SetSystemError(0);
}

// A number for the next temporary name: the system's changing bits mixed with a count, so that
// two names of one process differ and names of two processes are unlikely to meet.
uint64_t NextTemporaryNumber()
{
    static uint64_t count = 0;
    uint64_t mixed = TemporaryNameNoise() + 0x9e3779b97f4a7c15ull * ++count;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebull;
    return mixed ^ (mixed >> 31);
}

// Creates the temporary file under a name no file has; false when none could be created.
bool CreateTemporary(SaveFile* save)
{
    int error = 0;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        error = CreateTemporaryFile(save, NextTemporaryNumber());
        if (error == 0) {
            return true;
        }
        if (!NameWasTaken(error)) {
            break;
        }
    }
    return Fail(error);
}

// How often a save opens the turn file anew within one try, when the holder removed the one it
// had opened just before; only copies that keep ending turns at that instant make it run out.
constexpr int TurnReopens = 8;

// One try at the save's turn among copies of the tool: open the turn file, lock it, then make
// sure its name still leads to the locked file, since a holder removes it as it ends and a file
// removed so is nobody's turn. 0 when this save has the turn, or the error; the turn file is
// closed again unless the turn was had, and removed when the file system keeps no locks.
int TryTurn(SaveFile* save)
{
    for (int reopen = 0; reopen < TurnReopens; ++reopen) {
        int error = OpenTurnFile(save);
        if (error == 0) {
            error = LockTurnFile(save);
        }
        if (error == 0 && TurnFileStillNamed(save)) {
            return 0;
        }
        ReleaseTurnFile(save, LocksUnsupported(error));
        if (error != 0) {
            return error;
        }
    }
    return FileInUseError();
}

// What a wait for the save's turn came to.
enum class Turn { Taken, NoLocks, Failed };

// Takes the save's turn among copies of the tool, waiting up to about a second while another
// copy's save has it. Where the file system keeps no locks there is no turn to take, and the
// save goes on without one, as it does without attributes where none are kept.
Turn WaitForTurn(SaveFile* save)
{
    HoldWait wait{0};
    for (;;) {
        ClearSystemError();
        const int error = TryTurn(save);
        if (error == 0) {
            return Turn::Taken;
        }
        if (LocksUnsupported(error)) {
            return Turn::NoLocks;
        }
        if (!WaitOutHold(&wait, RefusalMayPass(save, error))) {
            Fail(error);
            return Turn::Failed;
        }
    }
}

// Reads the target again: 0 and *changed when another program wrote it since the save's store
// read or wrote it (no file there is no change), or when, once read, its name no longer leads to
// the file just read; *present tells whether a file was there. Or the error of the read.
int LookForChanges(SaveFile* save, const FileFingerprint& expected, bool* changed, bool* present)
{
    FileFingerprint now{};
    int error = ReadTarget(save, &now, present);
    *changed = error == 0 && *present && !SameFingerprint(now, expected);
    if (error == 0 && !*changed) {
        bool same = false;
        error = TargetIsStillRead(save, &same);
        *changed = error == 0 && !same;
    }
    return error;
}

// Puts the temporary file in the target's place, in the save's turn among copies of the tool,
// after a look for another program's changes when `expected` is given; while another program
// holds a file for a moment, tries again after a short pause, for up to about a second. Nothing
// but the rename follows the look: a write of another program's that lands between the two
// would be replaced, and the system has no rename that happens only while the target is
// unchanged. Another copy of the tool never lands there: it waits for its turn.
int PutTemporaryInPlace(SaveFile* save, const FileFingerprint* expected)
{
    const Turn turn = WaitForTurn(save);
    if (turn == Turn::Failed) {
        return SaveFailed;
    }
    HoldWait wait{0};
    int outcome = SaveFailed;
    for (;;) {
        ClearSystemError();
        bool changed = false;
        bool present = true;
        int error = ReadyToPutInPlace(save);
        if (error == 0 && expected != nullptr) {
            error = LookForChanges(save, *expected, &changed, &present);
        }
        if (changed) {
            outcome = SaveFoundChanges;
            break;
        }
        if (error == 0) {
            // A file that appears after the look is another program's: it is never replaced.
            error = PutInPlace(save, expected == nullptr || present);
            if (error != 0 && expected != nullptr && NameWasTaken(error)) {
                outcome = SaveFoundChanges;
                break;
            }
        }
        if (error == 0) {
            SyncTargetFolder(save);
            outcome = SaveDone;
            break;
        }
        if (!WaitOutHold(&wait, RefusalMayPass(save, error))) {
            Fail(error);
            break;
        }
    }
    // The turn file goes while this save still holds its lock, then the lock with it.
    ReleaseTurnFile(save, turn == Turn::Taken);
    return outcome;
}

// Ends the save's use of its site.
void EndSave(SaveFile* save)
{
    CloseSaveSite(save);
    save->site = nullptr;
}

}  // namespace

bool BeginSaveFile(SaveFile* save, const char* target)
{
    save->site = nullptr;
    save->targetExists = false;
    StartFingerprint(&save->written);
    ClearSystemError();
    if (Succeeded(OpenSaveSite(save, target))) {
        SweepStaleTemporaries(save);
        if (CreateTemporary(save)) {
            return true;
        }
    }
    EndSave(save);
    return false;
}

bool WriteSaveBytes(SaveFile* save, const char* bytes, size_t count)
{
    ClearSystemError();
    if (!Succeeded(WriteTemporary(save, bytes, count))) {
        return false;
    }
    AddToFingerprint(&save->written, bytes, count);
    return true;
}

int FinishSaveFile(SaveFile* save, const FileFingerprint* expected)
{
    ClearSystemError();
    bool written = Succeeded(SyncTemporary(save));
    ClearSystemError();
    written = Succeeded(CloseTemporary(save)) && written;
    const int outcome = written ? PutTemporaryInPlace(save, expected) : SaveFailed;
    if (outcome != SaveDone) {
        RemoveTemporaryFile(save);
    }
    EndSave(save);
    return outcome;
}

void AbandonSaveFile(SaveFile* save)
{
    CloseTemporary(save);
    RemoveTemporaryFile(save);
    EndSave(save);
}
