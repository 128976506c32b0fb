// The file side of a save: a temporary file beside the target that only this save created, and
// the step that puts it in the target's place keeping what the player's file had. Each failure
// records the system's error code for IniSaveError.
#pragma once

#include <cstdint>
#include <cstdio>

// A save in progress: the open temporary file and what was found at the target before it.
struct SaveFile {
    FILE* stream;            // the temporary file, open for writing in text mode
    char* temporaryPath;     // its path, allocated with SafeMalloc
    const char* targetPath;  // the caller's path
    bool targetExists;       // a file was at the target when the save began
    uint32_t targetKeeps;    // what the new file takes over: attributes (Windows) or permission bits
};

// Checks the target (no folder, not read-only) and creates the temporary file beside it under a
// name no file had; false, with nothing created, when either fails.
bool BeginSaveFile(SaveFile* save, const char* target);
// Writes the four texts as one line; false when the write failed.
bool WriteSaveLine(SaveFile* save, const char* first, const char* second, const char* third, const char* end);
// Flushes, syncs and closes the temporary file, then puts it in the target's place; false when a
// step failed, and then the temporary file is gone and the target as it was.
bool FinishSaveFile(SaveFile* save);
// Closes and removes the temporary file of a save that is given up.
void AbandonSaveFile(SaveFile* save);

// The error code of the last failed step (0 after a save that succeeded).
extern int SaveErrorCode;
