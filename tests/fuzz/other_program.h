// Another program's hand on zorbax.cfg in the fuzzer's folder: what is at the name now, and what
// the program does to it, with the system's own calls, as the game or an editor would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/file_model.h"

// The file the tool reads and writes, in the run's folder.
inline constexpr const char* TheFile = "zorbax.cfg";

// What is at a name: nothing, a file with its bytes, or a folder.
enum class Found { Nothing, File, Folder };
struct FileState {
    Found found;
    std::string bytes;  // a file's

    bool operator==(const FileState&) const = default;
};

// What is at TheFile now.
FileState FileNow();
// Puts the file back as it was: its bytes written anew, or nothing, or an empty folder.
void PutFile(const FileState& state);

// What another program does to the file.
enum class Act : uint8_t {
    Leave,           // nothing
    RewriteInPlace,  // reads it, edits it, writes it into the same file (or creates it)
    RenameOver,      // reads it, edits it, writes a file of its own and renames it over
    Delete,          // removes it
    Folder,          // removes it and makes a folder of its name
    Acts
};

// Does it, the edits (made anew in each round) on the file as it is now; a file it cannot write
// (a folder in the way) stays as it is.
void OthersAct(Act act, const std::vector<FileEdit>& edits, int round, uint8_t layout);
