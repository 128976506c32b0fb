// The system calls of a save, one implementation per system: save_file_windows.cpp (the wide
// Windows calls) and save_file_posix.cpp. The order of the steps, the waits and the error kept
// for the caller live once, in save_file.cpp. Every call gives 0 when it worked and the system's
// error code otherwise; each asks the test seam (InjectedFault) before its system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/file_text.h"
#include "files/save_file.h"

// The file beside the real target whose lock is the save's turn among copies of the tool: a
// byte-range lock, which the system keeps for every process that reaches the file, from any
// session, Wine prefix or machine, and lets go when its holder ends in any way.
inline constexpr std::string_view TurnFileSuffix = ".setup-lock";
// The byte a save locks in its turn file and in its temporary file: far past any text, so that
// the lock, which Windows enforces on reads and writes, never stands in the way of a write.
inline constexpr uint64_t LockedByte = 1ull << 40;
// How many stale temporary files one save removes at most; the rest go at the next saves, so
// that a folder full of them never holds the window up.
inline constexpr int SweepLimit = 64;

// Looks at the target: refuses an empty path, a folder and a read-only file; follows a link to
// the file it names, also a link to a file that is not there yet (a save then creates that
// file); records what the new file must take over. Allocates save->site and sets
// save->targetExists.
int OpenSaveSite(SaveFile* save, const char* target);
// Removes the temporary files that earlier saves left beside the real target when they were
// killed: names of the save's own pattern only, each checked through the handle that would remove
// it to be a regular file of that folder (not a folder, not a link to anywhere else), and only
// those whose lock it gets (a live save holds its own locked, wherever it runs), SweepLimit at
// most. Nothing else is ever removed; a file that cannot be removed stays.
void SweepStaleTemporaries(SaveFile* save);
// Creates this save's temporary file beside the real target, named by the number in the save's
// own pattern, only when no file of that name exists, and opens it for writing, locked so that no
// other save sweeps it away (a file system that keeps no locks takes it unlocked); a file that a
// sweep took between its creation and the lock counts as a taken name. Nothing is left when it
// fails.
int CreateTemporaryFile(SaveFile* save, uint64_t number);
// True when a creation or a rename failed only because a file of that name is there.
bool NameWasTaken(int error);
// Bits that differ from one save to the next and from one process to another, for names.
uint64_t TemporaryNameNoise();
// Writes all count bytes to the temporary file; a write that takes only part is continued, so
// that a full disk is reported as such by the write that finds no room.
int WriteTemporary(SaveFile* save, const char* bytes, size_t count);
// Puts the written bytes on the disk.
int SyncTemporary(SaveFile* save);
// Closes the temporary file for writing; it stays held against other saves' sweeps.
int CloseTemporary(SaveFile* save);
// Opens the turn file beside the real target, making it (hidden) when it is not there:
// FileInUseError() while the one there is being removed, or the error.
int OpenTurnFile(SaveFile* save);
// One try at the lock of the open turn file: 0, FileInUseError() while another save holds it,
// or the error (LocksUnsupported tells a file system that keeps no locks).
int LockTurnFile(SaveFile* save);
// True when the turn file's name still leads to the file this save opened (its holder removes
// it as it ends, so a file opened just before is no longer the turn).
bool TurnFileStillNamed(const SaveFile* save);
// Removes the turn file's name when asked (only while this save holds its lock) and closes it,
// which lets the lock go; nothing when it is not open.
void ReleaseTurnFile(SaveFile* save, bool remove);
// True when the error says the file system keeps no locks.
bool LocksUnsupported(int error);
// Makes the closed temporary file ready to take the target's place (the old file's attributes
// on it, where the file system keeps attributes) and asks whether another program holds the
// target; done before the last look at the target, so that nothing but the rename comes after
// that look.
int ReadyToPutInPlace(SaveFile* save);
// Reads the real target whole, denying writers while it does: its fingerprint, or *present
// false when no file is there. A read-only file or a folder there is refused. Remembers which
// file it read, for TargetIsStillRead.
int ReadTarget(SaveFile* save, FileFingerprint* fingerprint, bool* present);
// *same when the target's name still leads to the file ReadTarget read (or still to nothing);
// false when another program has renamed a file over it, removed it or created it since.
int TargetIsStillRead(const SaveFile* save, bool* same);
// Renames the closed temporary file over the target in one step; without replace, only when no
// file is at the target (a file there gives an error for which NameWasTaken is true).
int PutInPlace(SaveFile* save, bool replace);
// Asks the system to put the rename on the disk where it must be asked (the folder's entry).
void SyncTargetFolder(SaveFile* save);
// True when the refusal comes from another program holding a file open for a moment (a sharing
// or lock violation, a file being deleted or open while it is renamed over) or from another
// copy's save having its turn, so that a later try may pass.
bool RefusalMayPass(const SaveFile* save, int error);
// Removes the temporary file this save created.
void RemoveTemporaryFile(SaveFile* save);
// Releases save->site, closing what it still holds.
void CloseSaveSite(SaveFile* save);

// The error a step that failed without a cause of its own reports (a write fault).
int GenericWriteFault();
// The error code of the system call that just failed, and setting it as a failing call would.
int SystemError();
void SetSystemError(int error);
