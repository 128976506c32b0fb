// The file side of a save: a temporary file beside the target that only this save created, and
// the step that puts it in the target's place keeping what the player's file had. A link at the
// target is followed, so the file it names is the one replaced and the link stays. Each failure
// records the system's error code for IniSaveError.
#pragma once

#include <cstddef>
#include <cstdio>

#include "settings/file_text.h"

// The system's view of one save (the target's real name, the temporary file's name, what the
// old file had); each system defines it in its own file.
struct SaveSite;

// A save in progress.
struct SaveFile {
    FILE* stream;       // the temporary file, open for writing in binary mode
    SaveSite* site;     // allocated by BeginSaveFile, released when the save ends
    bool targetExists;  // a file was at the target when the save began
    bool targetLost;    // the old file was taken away and the new one could not take its place
    FileFingerprint written;  // of the bytes written so far, as they land in the file
};

// Checks the target (no folder, not read-only), follows a link there, and creates the temporary
// file beside the real file under a name no file had; false, with nothing created, when a step
// fails.
bool BeginSaveFile(SaveFile* save, const char* target);
// Bytes of the largest write of a save: the text is written in a few writes this large (a small
// store's in one write).
inline constexpr size_t SaveWriteBytes = 256 * 1024;

// Writes count bytes, exactly as they are to land in the file; false when the write failed.
bool WriteSaveBytes(SaveFile* save, const char* bytes, size_t count);
// Flushes, syncs and closes the temporary file, then puts it in the target's place, waiting up
// to about a second while another program holds either file; false when a step failed, and then
// the temporary file is gone and the target as it was (unless the old file was already taken
// away: then the temporary file, the only copy left, is kept).
bool FinishSaveFile(SaveFile* save);
// Closes and removes the temporary file of a save that is given up.
void AbandonSaveFile(SaveFile* save);

// The end of a line in a saved file: CR LF on Windows, LF elsewhere.
const char* SaveLineEnd();

// The error code of the first failed step (0 after a save that succeeded).
extern int SaveErrorCode;
