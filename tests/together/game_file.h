// The zorbax.cfg of the trials, as large as a long-played game leaves it: the game's
// [Multiplayer] and [Network], 3,000 sections of its own, [Game 0] to [Game 2999], and the
// tool's two setup sections last, about 3.3 MB. It is written as "Name=Value" without blanks,
// which a save of the tool writes otherwise, so that the bytes before and after a save differ
// throughout.
#pragma once

#include <map>
#include <string>

inline constexpr int GameSections = 3000;

// The file in one of the game's generations: 0 is the file the tool opens, 1 the game's rewrite
// of it, which changes a value in [Multiplayer], in [Network] and in every [Game N], and the
// screen size (800x600 before, 1024x768 after: the game has a video menu of its own).
std::string GameFileText(int generation);

// A file's sections, each with its entries, names and values without the blanks around them.
using FileEntries = std::map<std::string, std::map<std::string, std::string>>;
FileEntries ReadEntries(const std::string& text);
// The entry's value, "" when the file has no such entry.
std::string ValueOf(const FileEntries& file, const std::string& section, const std::string& name);

// The first entry of that generation's file that the file lacks or holds otherwise, as
// "[section] name"; "" when it holds all of them.
std::string FirstMissingEntry(const FileEntries& file, int generation);
