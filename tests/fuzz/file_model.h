// A zorbax.cfg as another program writes it: sections of entries with raw values. Made from the
// fuzzer's input (game sections beside the tool's, some of the tool's own entries with values in
// and out of the ranges of the load's rules), read from a file's bytes as a load reads them,
// edited as another program edits it, and written as text in one of a few layouts.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/player_changes.h"

struct ModelEntry {
    std::string name;
    std::string value;  // raw, as the file holds it
};

struct ModelSection {
    std::string name;   // "" for the entries before any header
    std::vector<ModelEntry> entries;
};

using FileModel = std::vector<ModelSection>;

// One edit of another program's, read from the input once and made at each of its writes.
struct FileEdit {
    uint8_t kind;     // set an entry (any, or one of the tool's), remove an entry, remove a
                      // section, add a section, move a section last, set an entry a player changes
    uint8_t section;  // which section
    uint8_t entry;    // which entry
    uint8_t value;    // which value
};

// The entries of the tool's that the world's players change: an edit may set one of them, as
// another program often changes the very setting a player changes.
extern std::vector<EntryName> PlayersEntries;

// A file of a few sections, game's and tool's, read from the input.
FileModel GenerateFile(FuzzInput& in);
// Up to six edits read from the input.
std::vector<FileEdit> ReadEdits(FuzzInput& in);
// Makes the edit; in each round (a program that writes again) the same entries get other values.
void MakeEdit(FileModel& model, const FileEdit& edit, int round);
// The sections and entries of a store in its order, without the entries for which skip is true
// (all of them when skip is null).
FileModel ModelOfStore(IniHandle handle, bool (*skip)(const char* section, const char* entry) = nullptr);
// The sections and entries a load makes of the bytes.
FileModel ModelOfBytes(const std::string& bytes);
// The file's text in a layout: blanks around '=' or not, LF or CR LF, a comment line first,
// empty lines between sections. The entries before any header go first.
std::string TextOfModel(const FileModel& model, uint8_t layout);
