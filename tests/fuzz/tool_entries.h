// The tool's own entries of zorbax.cfg as the fuzz targets hold them, written here from the
// documented load rules (docs/saving.md, and the first save's file for the built-in values)
// rather than taken from the configuration model's reader: which entries are the tool's, the
// values a load gives for them from a file, and the values of a configuration state in the same
// comparable form. So a wrong rule or a wrong entry name in both the writer and the reader is
// held against this table, not against itself. The vocabulary of the values (game functions,
// key names, analog functions) comes from the constant tables.
#pragma once

#include <string>
#include <vector>

#include "config/config.h"

// True for the entries whose values the tool writes; every other entry is the game's own.
bool IsOwnedEntry(const char* section, const char* entry);
// The names of the tool's own entries of that section (none for a section of the game's).
const std::vector<std::string>& OwnedEntriesOf(const std::string& section);

// The tool's entries of a state, one text per entry of the file in the table's order: a number
// in decimal, a binding or analog function by its name with the letters folded (the lookups
// ignore their case, "" for none), a function's keys as one pair, since the file holds them in
// one entry.
std::vector<std::string> ToolValues(const ConfigState& state);
// What a load gives for the same entries from a store of a file's bytes: each entry there read
// and corrected by its rule, a name no table knows as none, and the built-in value where the
// entry is missing.
std::vector<std::string> ToolValuesOfStore(IniHandle handle);
// The "Section/Entry" names of those entries, in the same order.
const std::vector<std::string>& ToolValueNames();

// A new store of the sections and entries a load makes of these bytes (a byte-order mark
// skipped, UTF-16 made narrow); the caller frees it.
IniHandle StoreOfBytes(const std::string& bytes);
