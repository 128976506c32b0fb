// The sweep of a save: the temporary files that earlier saves left beside the real target when
// they were killed are removed, and nothing else.
#pragma once

#include "files/save_file.h"

// How many stale temporary files one save removes at most; the rest go at the next saves, so
// that a folder full of them never holds the window up.
inline constexpr int SweepLimit = 64;

// Removes the stale temporary files beside the real target: names of the save's own pattern
// only (temporary_name.h), each a regular file of that folder as the handle that would remove it
// shows (not a folder, not a link to anywhere else), and only those whose lock it gets (a live
// save holds its own locked, wherever it runs), SweepLimit at most. A file that cannot be removed
// stays.
void SweepStaleTemporaries(SaveFile* save);
