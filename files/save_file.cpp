// The file side of a save, in the order its steps run. The new text goes to a temporary file
// that this save creates exclusively beside the target, under a name of its own, so that no file
// of anybody else's is ever truncated, followed or removed; once it is on the disk, it is renamed
// over the target in one step, so that whenever the save is cut short the target is the whole
// old file or the whole new one. The turn among copies is in save_turn.cpp, the sweep in
// save_sweep.cpp, the system calls of each step in save_file_windows.cpp and save_file_posix.cpp.
#include "files/save_file.h"

#include "files/fatal.h"
#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/save_file_system.h"
#include "files/save_sweep.h"
#include "files/save_turn.h"
#include "files/temporary_name.h"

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

// A new site for a save, nothing open yet.
SaveSite* NewSaveSite()
{
    auto* site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *site = SaveSite{nullptr, nullptr, NoFile, NoFile, nullptr, NoFile, NoFile, 0, FileIdentity{}};
    return site;
}

// Locks the new temporary file against other saves' sweeps: 0, also where the file system keeps
// no locks; the error of a taken name when a sweep took the file between its creation and the
// lock (the sweep holds the lock, or the name no longer leads to the file), so that another name
// is tried; or the error of the lock, which is never taken for a taken name.
int LockTemporary(const SaveSite* site)
{
    int error = StepFault(FileStep::Hold, site->temporary);
    if (error == 0) {
        error = LockByte(site->hold);
    }
    if (error == FileInUseError() || (error == 0 && !StillNamed(site->hold, site->temporary))) {
        return NameTakenError();
    }
    return LocksUnsupported(error) ? 0 : error;
}

// Creates this save's temporary file beside the real target under the name of number, only when
// no file of that name exists; opens it for writing, and a second time to hold its lock, so that
// no other save sweeps it away. Nothing is left when it fails; a file that a sweep took is the
// sweep's to remove.
int CreateTemporaryFile(SaveFile* save, uint64_t number)
{
    SaveSite* site = save->site;
    SystemChar ending[TemporaryEndingSize];
    TemporaryEndingOf(number, ending);
    site->temporary = PathWithEnding(site->target, ending);
    if (site->temporary == nullptr) {
        return LastCallError();
    }
    int error = StepFault(FileStep::Create, site->temporary);
    if (error == 0) {
        error = CreateNewFile(save, site->temporary, &site->writing);
    }
    const bool created = error == 0;
    if (error == 0) {
        error = OpenHolder(site->temporary, site->writing, &site->hold);
    }
    if (error == 0) {
        error = LockTemporary(site);
    }
    if (error == 0) {
        error = KeepOnCreation(save);
    }
    if (error != 0) {
        CloseFile(site->writing);
        if (created && !NameWasTaken(error)) {
            RemovePath(site->temporary);
        }
        ReleaseLocked(site->hold);
        SafeFree(site->temporary);
        site->temporary = nullptr;
    }
    return error;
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

// Writes all count bytes to the temporary file; a write that takes only part is continued, so
// that a full disk is reported as such by the write that finds no room.
int WriteTemporary(SaveFile* save, const char* bytes, size_t count)
{
    if (int error = InjectedFault(FileStep::Write)) {
        return error;
    }
    while (count > 0) {
        size_t written = 0;
        if (int error = WriteSome(save->site->writing, bytes, count, &written)) {
            return error;
        }
        bytes += written;
        count -= written;
    }
    return 0;
}

// Puts the written bytes on the disk.
int SyncTemporary(SaveFile* save)
{
    if (int error = InjectedFault(FileStep::Sync)) {
        return error;
    }
    return SyncFile(save->site->writing);
}

// Closes the temporary file for writing; it stays held against other saves' sweeps.
int CloseTemporary(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site == nullptr || site->writing == NoFile) {
        return 0;
    }
    const int error = CloseFile(site->writing);
    return error != 0 ? error : InjectedFault(FileStep::Close);
}

// The fingerprint of the open file's bytes, read to its end.
int FingerprintOfFile(SystemFile file, FileFingerprint* fingerprint)
{
    FingerprintTaking taking;
    StartFingerprint(&taking);
    char buffer[64 * 1024];
    for (;;) {
        size_t got = 0;
        if (int error = ReadSome(file, buffer, sizeof(buffer), &got)) {
            return error;
        }
        if (got == 0) {
            *fingerprint = FingerprintTaken(taking);
            return 0;
        }
        AddToFingerprint(&taking, buffer, got);
    }
}

// Reads the real target whole (the Check step), denying writers while it does where the system
// can: its fingerprint, or *present false when no file is there. A read-only file or a folder
// there is refused. The file stays open, as the look, up to the rename, and its identity is kept
// for TargetIsStillRead.
int ReadTarget(SaveFile* save, FileFingerprint* fingerprint, bool* present)
{
    SaveSite* site = save->site;
    *present = false;
    site->read = FileIdentity{};
    CloseFile(site->look);
    if (int error = StepFault(FileStep::Check, site->target)) {
        return error;
    }
    SystemFile file = NoFile;
    int error = OpenTargetForLook(site, &file);
    if (file == NoFile) {
        return error;
    }
    *present = true;
    error = RefuseUnwritableOpen(site, file);
    if (error == 0) {
        error = IdentityOfOpen(file, &site->read);
    }
    if (error == 0) {
        error = FingerprintOfFile(file, fingerprint);
    }
    if (error == 0) {
        site->look = file;
    } else {
        CloseFile(file);
    }
    return error;
}

// *same when the target's name still leads to the file ReadTarget read (or still to nothing);
// false when another program has renamed a file over it, removed it or created it since, or
// written it in a way the look could not keep out (the Confirm step).
int TargetIsStillRead(const SaveFile* save, bool* same)
{
    const SaveSite* site = save->site;
    if (int error = StepFault(FileStep::Confirm, site->target)) {
        return error;
    }
    FileIdentity now{};
    const int error = IdentityAtPath(site->target, &now);
    *same = SameIdentity(now, site->read);
    return error;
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
    int turnError = 0;
    const Turn turn = WaitForTurn(save, &turnError);
    if (turn == Turn::Failed) {
        Fail(turnError);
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
            // Windows refuses a rename over a file that is open, the look's included: it is closed
            // last, so that only the rename call itself lies between it and the rename. A file
            // that appears after the look is another program's: it is never replaced.
            CloseFile(save->site->look);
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
    ReleaseTurn(save, turn == Turn::Taken);
    return outcome;
}

// Removes the temporary file this save created.
void RemoveTemporaryFile(SaveFile* save)
{
    if (save->site != nullptr && save->site->temporary != nullptr) {
        RemovePath(save->site->temporary);
    }
}

// Ends the save's use of its site: closes what it still holds (its turn too) and releases it.
void EndSave(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site == nullptr) {
        return;
    }
    CloseFile(site->writing);
    ReleaseLocked(site->hold);
    CloseFile(site->look);
    ReleaseTurn(save, false);
    for (SystemChar* path : {site->target, site->temporary, site->turnPath}) {
        if (path != nullptr) SafeFree(path);
    }
    SafeFree(site);
    save->site = nullptr;
}

}  // namespace

bool BeginSaveFile(SaveFile* save, const char* target)
{
    save->targetExists = false;
    StartFingerprint(&save->written);
    ClearSystemError();
    save->site = NewSaveSite();
    if (Succeeded(FindTarget(save, target))) {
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
