// The system calls of a save, one implementation per system: save_file_windows.cpp (the wide
// Windows calls) and save_file_posix.cpp. The order of the steps, the waits and the error kept
// for the caller live once, in save_file.cpp. Every call gives 0 when it worked and the system's
// error code otherwise; each asks the test seam (InjectedFault) before its system call.
#pragma once

#include <cstdio>

#include "settings/save_fault.h"
#include "settings/save_file.h"

// Looks at the target: refuses an empty path, a folder and a read-only file; follows a link to
// the file it names; records what the new file must take over. Allocates save->site and sets
// save->targetExists.
int OpenSaveSite(SaveFile* save, const char* target);
// Creates the temporary file of the given try (0, 1, ...) beside the real target, only when no
// file of that name exists, and opens save->stream on it in binary mode; nothing is left when it
// fails.
int CreateTemporaryFile(SaveFile* save, int attempt);
// True when a creation failed only because a file of that name is there.
bool NameWasTaken(int error);
// Puts the written bytes of the open stream on the disk.
int SyncToDisk(FILE* stream);
// One try at putting the closed temporary file in the target's place.
int PutInPlace(SaveFile* save);
// True when the refusal comes from another program holding a file open for a moment (a sharing
// or lock violation, a file being deleted), so that a later try may pass.
bool RefusalMayPass(const SaveFile* save, int error);
// Removes the temporary file this save created.
void RemoveTemporaryFile(SaveFile* save);
// Releases save->site.
void CloseSaveSite(SaveFile* save);

// The error a step that failed without a cause of its own reports (a write fault).
int GenericWriteFault();
// The error code of the system call that just failed, and setting it as a failing call would.
int SystemError();
void SetSystemError(int error);

// 0, or the error of a fault the tests armed for this run of the step (then also set as the
// system's error). Shared by both systems; lives in save_file.cpp.
int InjectedFault(SaveStep step);
