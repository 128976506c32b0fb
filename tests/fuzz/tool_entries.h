// Shared by the fuzz targets of the configuration model: which entries of zorbax.cfg are the
// tool's own, the values of those entries in a configuration state in one comparable form, the
// state a load starts from, and the store a load makes of a file's bytes.
#pragma once

#include <string>
#include <vector>

#include "config/config.h"

// True for the entries whose values the tool writes; every other entry is the game's own.
bool IsOwnedEntry(const char* section, const char* entry);
// The names of the tool's own entries of that section (none for a section of the game's).
const std::vector<std::string>& OwnedEntriesOf(const std::string& section);

// The tool's entries of a state, one text per entry of the file in a fixed order: a number in
// decimal, a binding with its letters folded (the lookups ignore their case), a function's keys
// as one pair, since the file holds them in one entry.
std::vector<std::string> ToolValues(const ConfigState& state);
// The "Section/Entry" names of those entries, in the same order.
const std::vector<std::string>& ToolValueNames();

// The state at the start of a run: the built-in values and bindings, which a load reads the
// file's entries over.
const ConfigState& BuiltInState();
// A new store of the sections and entries a load makes of these bytes (a byte-order mark
// skipped, UTF-16 made narrow); the caller frees it.
IniHandle StoreOfBytes(const std::string& bytes);
