// The save's turn among copies of the tool, wherever they run: the lock of a turn file beside the
// real target. A byte-range lock reaches every process that reaches the file, from any session,
// Wine prefix or machine on a share, and the system lets it go when its holder ends in any way.
// The temporary files of live saves are locked the same way, so that no other save sweeps them.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/save_file.h"

// The turn file's name: the real target's name followed by this.
inline constexpr std::string_view TurnFileSuffix = ".setup-lock";
// The byte a save locks in its turn file and in its temporary file: far past any text, so that
// the lock, which Windows enforces on reads and writes, never stands in the way of a write.
inline constexpr uint64_t LockedByte = 1ull << 40;

// What a wait for the save's turn came to.
enum class Turn { Taken, NoLocks, Failed };

// Takes the save's turn among copies of the tool, waiting up to about a second while another
// copy's save has it (*error then tells why it failed). Where the file system keeps no locks
// there is no turn to take, and the save goes on without one.
Turn WaitForTurn(SaveFile* save, int* error);
// Ends the save's turn: the turn file is removed when asked (only while this save holds its
// lock, so that no other save can be in it), then the lock goes with the file's last handle.
// Nothing when the turn file is not open.
void ReleaseTurn(SaveFile* save, bool remove);
