// The file side of a save, in the order its steps run. The new text goes to a temporary file
// that this save creates exclusively beside the target, under a name of its own, so that no file
// of anybody else's is ever truncated, followed or removed; once it is on the disk, it is renamed
// over the target in one step, so that whenever the save is cut short the target is the whole
// old file or the whole new one. The system calls of each step are in save_file_windows.cpp and
// save_file_posix.cpp.
#include "settings/save_file.h"

#include "settings/file_fault.h"
#include "settings/hold_wait.h"
#include "settings/save_file_system.h"
#include "settings/settings.h"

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

// Pushes the stream's buffer to the system.
bool FlushStream(FILE* stream)
{
    ClearSystemError();
    if (int error = InjectedFault(FileStep::Flush)) {
        return Fail(error);
    }
    return (std::fflush(stream) == 0 && std::ferror(stream) == 0) || Fail(SystemError());
}

// Asks the system to put the file's bytes on the disk before it takes the target's place.
bool SyncStream(FILE* stream)
{
    ClearSystemError();
    return Succeeded(SyncToDisk(stream));
}

// Closes the stream whatever happens; false when the close failed.
bool CloseStream(FILE* stream)
{
    ClearSystemError();
    if (std::fclose(stream) != 0) {
        return Fail(SystemError());
    }
    return Succeeded(InjectedFault(FileStep::Close));
}

// True when the fingerprint was never taken (all zero).
bool NoFingerprint(const FileFingerprint& fingerprint)
{
    return SameFingerprint(fingerprint, FileFingerprint{});
}

// Reads the target again: 0 and *changed when another program wrote it since the save's store
// read or wrote it (no file there is no change), or the error of the read.
int LookForChanges(const SaveFile* save, const FileFingerprint& expected, bool* changed)
{
    FileFingerprint now{};
    bool present = false;
    int error = ReadTarget(save, &now, &present);
    *changed = error == 0 && present && (NoFingerprint(expected) || !SameFingerprint(now, expected));
    return error;
}

// Puts the temporary file in the target's place, after a look for another program's changes
// when `expected` is given; while another program holds a file for a moment, tries again after a
// short pause, for up to about a second. Nothing but the rename follows the look: a write of
// another program's that lands between the two would be replaced, and the system has no rename
// that happens only while the target is unchanged.
int PutTemporaryInPlace(SaveFile* save, const FileFingerprint* expected)
{
    HoldWait wait{0};
    for (;;) {
        ClearSystemError();
        bool changed = false;
        int error = ReadyToPutInPlace(save);
        if (error == 0 && expected != nullptr) {
            error = LookForChanges(save, *expected, &changed);
        }
        if (changed) {
            return SaveFoundChanges;
        }
        if (error == 0) {
            // A file that appears after the look is another program's: it is never replaced.
            error = PutInPlace(save, expected == nullptr || save->targetExists);
            if (error != 0 && expected != nullptr && NameWasTaken(error)) {
                return SaveFoundChanges;
            }
        }
        if (error == 0) {
            SyncTargetFolder(save);
            return SaveDone;
        }
        if (!WaitOutHold(&wait, RefusalMayPass(save, error))) {
            Fail(error);
            return SaveFailed;
        }
    }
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
    save->stream = nullptr;
    save->site = nullptr;
    save->targetExists = false;
    save->written = EmptyFingerprint();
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
    if (int error = InjectedFault(FileStep::Write)) {
        return Fail(error);
    }
    if (std::fwrite(bytes, 1, count, save->stream) != count) {
        return Fail(SystemError());
    }
    AddToFingerprint(&save->written, bytes, count);
    return true;
}

int FinishSaveFile(SaveFile* save, const FileFingerprint* expected)
{
    bool written = FlushStream(save->stream) && SyncStream(save->stream);
    written = CloseStream(save->stream) && written;
    save->stream = nullptr;
    const int outcome = written ? PutTemporaryInPlace(save, expected) : SaveFailed;
    if (outcome != SaveDone) {
        RemoveTemporaryFile(save);
    }
    EndSave(save);
    return outcome;
}

void AbandonSaveFile(SaveFile* save)
{
    if (save->stream != nullptr) {
        std::fclose(save->stream);
        save->stream = nullptr;
    }
    RemoveTemporaryFile(save);
    EndSave(save);
}
