// The file side of a save: a temporary file beside the target that only this save created, and
// the one rename that puts it in the target's place, keeping what the player's file had. A link
// at the target is followed, so the file it names is the one replaced and the link stays. Each
// failure records the system's error code, for the store to tell why.
#pragma once

#include <cstddef>

#include "files/file_text.h"

// The system's view of one save (the target's real name, the temporary file and its handles,
// what the old file had, the save's turn among copies of the tool); each system defines it in
// its own file.
struct SaveSite;

// A save in progress.
struct SaveFile {
    SaveSite* site;              // allocated by BeginSaveFile, released when the save ends
    bool targetExists;           // a file was at the target when the save began
    FingerprintTaking written;   // of the bytes written so far, as they land in the file
};

// What FinishSaveFile did.
inline constexpr int SaveDone = 0;          // the new file is in the target's place
inline constexpr int SaveFailed = -1;       // a step failed: the target is as it was
inline constexpr int SaveFoundChanges = 1;  // another program wrote the target meanwhile: it is
                                            // as that program left it

// Checks the target (no folder, not read-only), follows a link there (also a link to a file
// that does not exist yet), removes the temporary files that earlier, killed saves left beside
// the real file (only names of the save's own pattern, and only files no process holds open),
// and creates this save's temporary file under a name of its own; false, with nothing created,
// when a step fails.
bool BeginSaveFile(SaveFile* save, const char* target);
// Bytes of the largest write of a save: the text is written in a few writes this large (a small
// store's in one write).
inline constexpr size_t SaveWriteBytes = 256 * 1024;

// Writes count bytes, exactly as they are to land in the file; false when the write failed.
bool WriteSaveBytes(SaveFile* save, const char* bytes, size_t count);
// Syncs and closes the temporary file, then, in the save's turn among copies of the tool (which
// it waits for up to about a second), renames it over the target in one step, waiting up to
// about a second while another program holds either file. With `expected`, the target is first
// read again (denying writers): when it holds other bytes than those (any file, when `expected`
// was never taken), or is no longer the file that look read, nothing is replaced and the result
// is SaveFoundChanges; no file there is always fine, and a file that appears meanwhile is never
// replaced. Unless the result is SaveDone, the temporary file is gone and the target as it was.
int FinishSaveFile(SaveFile* save, const FileFingerprint* expected);
// Closes and removes the temporary file of a save that is given up.
void AbandonSaveFile(SaveFile* save);

// The end of a line in a saved file: CR LF on Windows, LF elsewhere.
const char* SaveLineEnd();

// The error code of the first failed step (0 after a save that succeeded).
extern int SaveErrorCode;
// The error of a file that other programs kept changing or holding: "in use".
int FileInUseError();
