// The system calls of a save, one implementation per system: save_file_windows.cpp (the wide
// Windows calls) and save_file_posix.cpp. The rules live once above them: the order of the steps
// and the waits in save_file.cpp, the turn among copies in save_turn.cpp, the sweep in
// save_sweep.cpp, the temporary name in temporary_name.h, which identity fields count in
// file_identity.h. Each call here does one thing the system must be asked for and gives 0 when it
// worked and the system's error code otherwise; a call that is a step of its own asks the test
// seam first (StepFault), as its comment says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_fault.h"
#include "files/file_identity.h"
#include "files/save_file.h"

// The letters of the system's paths, its open files, and the separator of a path's folders.
#ifdef _WIN32
using SystemChar = wchar_t;  // paths as the wide calls take them: full, \\?\ when long
using SystemFile = void*;    // a handle
inline constexpr SystemChar PathSeparator = L'\\';
#else
using SystemChar = char;     // paths as the calls take them
using SystemFile = int;      // a descriptor
inline constexpr SystemChar PathSeparator = '/';
#endif
// What a file that is not open holds.
extern const SystemFile NoFile;

// Where this save writes: the real file (a link at the target followed), the temporary file and
// its handles, the turn file, and what the old file had. Paths are SafeMalloc'd.
struct SaveSite {
    SystemChar* target;     // the file to replace
    SystemChar* temporary;  // the temporary file, or null before one is created
    SystemFile writing;     // the temporary file open for writing
    SystemFile hold;        // the temporary file again, which holds its lock until the save ends,
                            // also once the writing one is closed
    SystemChar* turnPath;   // the turn file, or null before the turn is first tried
    SystemFile turn;        // the turn file, open (and locked once the turn is had)
    SystemFile look;        // the file the last look read, kept open up to the rename (on
                            // Windows it denies writers meanwhile)
    uint32_t keeps;         // what the new file takes over: attributes (Windows), permission bits
    FileIdentity read;      // the file the last look read
};

// ---- The target ----

// Looks at the target (the Examine and Resolve steps): refuses an empty path, a folder and a
// read-only file; follows a link to the file it names, also a link to a file that is not there
// yet (a save then creates that file). Sets site->target, site->keeps and save->targetExists.
int FindTarget(SaveFile* save, const char* target);
// The path followed by the ending, in the system's letters; null with the system's error set
// when the system cannot make one.
SystemChar* PathWithEnding(const SystemChar* path, const SystemChar* ending);

// ---- Open files, their identity and their locks ----

// The identity of the open file.
int IdentityOfOpen(SystemFile file, FileIdentity* identity);
// The identity of what is at the path, a link there not followed: not present when nothing is
// there or a file there is being removed.
int IdentityAtPath(const SystemChar* path, FileIdentity* identity);
// True when the path still leads to the open file: nobody renamed it away, removed it or put
// another file in its place since it was opened.
inline bool StillNamed(SystemFile file, const SystemChar* path)
{
    FileIdentity open{};
    FileIdentity named{};
    return IdentityOfOpen(file, &open) == 0 && IdentityAtPath(path, &named) == 0 && SameFile(open, named);
}
// One try at the exclusive lock of LockedByte (save_turn.h) through the open file: 0,
// FileInUseError() while another open file holds it (in this process or any other), or the error.
int LockByte(SystemFile file);
// Lets the lock of LockedByte go (the system also lets it go with the file's last handle).
void UnlockByte(SystemFile file);
// Removes the name of the open file; false when the system refused.
bool RemoveOpenFile(SystemFile file, const SystemChar* path);
// Removes the file at path.
void RemovePath(const SystemChar* path);
// Closes the file when it is open, and marks it closed; the error of the close, or 0.
int CloseFile(SystemFile& file);
// Lets the lock of LockedByte go and closes the file, when it is open.
inline void ReleaseLocked(SystemFile& file)
{
    if (file != NoFile) {
        UnlockByte(file);
    }
    CloseFile(file);
}

// ---- The temporary file ----

// Creates the file at path only when no file of that name exists (no link there is followed),
// open for writing, with the old file's permission bits where they go on at the creation.
int CreateNewFile(const SaveFile* save, const SystemChar* path, SystemFile* file);
// Opens the just created file a second time, to hold its lock once the writing one is closed; a
// file that a sweep is removing gives the error of a taken name.
int OpenHolder(const SystemChar* path, SystemFile writing, SystemFile* holder);
// Gives the new file what the old one had where that goes on at the creation (permission bits:
// the Keep step there); nothing where it goes on in the save's turn (ReadyToPutInPlace).
int KeepOnCreation(const SaveFile* save);
// Bits that differ from one save to the next and from one process to another, for names.
uint64_t TemporaryNameNoise();
// One write of up to count bytes: 0 with *written (never 0 bytes: a write that takes nothing
// found no room, and gives the disk-full error), or the error.
int WriteSome(SystemFile file, const char* bytes, size_t count, size_t* written);
// Asks the system to put the file's bytes on the disk.
int SyncFile(SystemFile file);

// ---- The sweep ----

// The entries of the real target's folder that may be temporary files of its saves; null when
// none can be listed.
struct FolderListing;
FolderListing* ListTemporaries(const SaveSite* site);
// The next listed name, or null at the end.
const SystemChar* NextListedName(FolderListing* listing);
// The path by which a listed name is opened; null when none can be made.
SystemChar* ListedPath(const FolderListing* listing, const SystemChar* name);
// True when the open file is the listed entry itself, as its handle shows: not a file elsewhere
// that a link there names.
bool IsListedEntry(const FolderListing* listing, const SystemChar* name, SystemFile file);
void CloseListing(FolderListing* listing);
// Opens a file at path for reading and writing, sharing everything, without following a link:
// 0 only for a regular file (neither a folder nor a link).
int OpenRegularFile(const SystemChar* path, SystemFile* file);

// ---- The turn ----

// Opens the turn file at path, making it (hidden) when it is not there: FileInUseError() while
// the one there is being removed, or the error.
int OpenTurnFile(const SystemChar* path, SystemFile* file);
// True when the error says the file system keeps no locks.
bool LocksUnsupported(int error);

// ---- The look and the rename ----

// Makes the closed temporary file ready to take the target's place (the old file's attributes
// on it, where the file system keeps attributes: the Keep step there) and asks whether another
// program holds the target (the Probe step); done before the last look at the target, so that
// nothing but the rename comes after that look.
int ReadyToPutInPlace(SaveFile* save);
// Opens the real target for reading, denying writers where the system can (a rename over it
// stays possible): 0 with *file not open when nothing is there.
int OpenTargetForLook(const SaveSite* site, SystemFile* file);
// Refuses a looked-at file that a save must not replace: a folder, a read-only file.
int RefuseUnwritableOpen(const SaveSite* site, SystemFile file);
// One read of up to size bytes: 0 with *got (0 at the end), or the error.
int ReadSome(SystemFile file, char* buffer, size_t size, size_t* got);
// Renames the closed temporary file over the target in one step (the Replace step); without
// replace, only when no file is at the target (a file there gives an error for which
// NameWasTaken is true).
int PutInPlace(SaveFile* save, bool replace);
// Asks the system to put the rename on the disk where it must be asked (the folder's entry).
void SyncTargetFolder(SaveFile* save);

// ---- What the errors mean ----

// True when a creation or a rename failed only because a file of that name is there.
bool NameWasTaken(int error);
// The error of a taken name.
int NameTakenError();
// True when the refusal comes from another program holding a file open for a moment (a sharing
// or lock violation, a file being deleted or open while it is renamed over) or from another
// copy's save having its turn, so that a later try may pass.
bool RefusalMayPass(const SaveFile* save, int error);
// The error a step that failed without a cause of its own reports (a write fault).
int GenericWriteFault();
// The error code of the system call that just failed, and setting it as a failing call would.
int SystemError();
void SetSystemError(int error);
// The error of a call that just failed: the system's, or a write fault when it set none.
inline int LastCallError()
{
    const int error = SystemError();
    return error != 0 ? error : GenericWriteFault();
}
// The test seam's answer at the step, for the path it reaches (Windows also holds the path to
// its length rule while tests ask it to).
int StepFault(FileStep step, const SystemChar* path);
