// The trials' zorbax.cfg; see game_file.h.
#include "tests/together/game_file.h"

#include <vector>

namespace {

// One entry of the game's: its section, name and value.
struct GameEntry {
    std::string section;
    std::string name;
    std::string value;
};

// The text without the blanks and tabs at its ends.
std::string Trimmed(const std::string& text)
{
    // Both ends come from one pair of searches: for "  a b\t" the first non-blank is at 2 and the
    // last at 4, so substr(2, 3) gives "a b". An empty or all-blank text has no first and yields
    // "".
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A note of about a thousand letters that differs from section to section, so that no two
// sections' bytes agree.
std::string NoteFor(int section)
{
    static const std::string words = "the pump house at the end of the swamp level opens with the red key ";
    std::string note;
    // Each step takes a 20-letter window at word modulo (size − 20), so the window never runs past
    // the end, then moves on by word * 31 + 7 (wrapping in size_t). Starting from the section
    // number gives each section its own run of windows. The loop stops at 1040 letters (52
    // windows), before the ends are trimmed.
    for (size_t word = static_cast<size_t>(section); note.size() < 1040; word = word * 31 + 7)
        note += words.substr(word % (words.size() - 20), 20);
    return Trimmed(note);
}

// The entries of the file in that generation, in the file's order.
std::vector<GameEntry> GameEntries(int generation)
{
    // This order is the file's order; GameFileText writes a header each time the section changes,
    // so each section's entries must stay together.
    std::vector<GameEntry> entries = {
        {"Multiplayer", "PlayerName", "Rook"},
        {"Multiplayer", "Color", std::to_string(3 + generation)},
        {"Network", "Host", "lan"},
        {"Network", "Port", std::to_string(2600 + generation)},
    };
    for (int number = 0; number < GameSections; ++number) {
        const std::string section = "Game " + std::to_string(number);
        entries.push_back({section, "Name", "Mission " + std::to_string(number)});
        // Played and Best depend on the generation, so generation 1 differs from 0 in every [Game
        // N].
        entries.push_back({section, "Played", std::to_string(generation)});
        entries.push_back({section, "Best", std::to_string(number * 7 + generation)});
        entries.push_back({section, "Notes", NoteFor(number)});
    }
    // The tool's own entries; every value is a row of the tool's lists.
    const std::vector<GameEntry> tools = {
        {"Screen Setup", "ScreenMode", "1"},
        {"Screen Setup", "ScreenWidth", generation == 0 ? "800" : "1024"},
        {"Screen Setup", "ScreenHeight", generation == 0 ? "600" : "768"},
        {"Screen Setup", "Renderer", "0"},
        {"Sound Setup", "FXDevice", "0"},
        {"Sound Setup", "MusicDevice", "-1"},
        {"Sound Setup", "NumVoices", "8"},
        {"Sound Setup", "NumBits", "16"},
        {"Sound Setup", "NumChannels", "2"},
        {"Sound Setup", "MixRate", "22050"},
    };
    entries.insert(entries.end(), tools.begin(), tools.end());
    return entries;
}

} // namespace

std::string GameFileText(int generation)
{
    std::string text;
    std::string section;
    for (const GameEntry& entry : GameEntries(generation)) {
        if (entry.section != section) {
            section = entry.section;
            // The first header starts the text; each later one gets a blank line before it, as in
            // "Port=2600\r\n\r\n[Game 0]\r\n".
            text += (text.empty() ? "[" : "\r\n[") + section + "]\r\n";
        }
        text += entry.name + "=" + entry.value + "\r\n";
    }
    return text;
}

FileEntries ReadEntries(const std::string& text)
{
    FileEntries file;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A \r before the \n is dropped, so CRLF and LF lines read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Touching the map adds the section even when it has no entries. Lines before any
            // header go under the "" section.
            file[section];
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            // The split is at the first '=', so a value may hold '='. A repeated name keeps its
            // later value, and lines that are neither header nor entry are skipped.
            file[section][Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
        }
    }
    return file;
}

std::string ValueOf(const FileEntries& file, const std::string& section, const std::string& name)
{
    const auto found = file.find(section);
    // A missing section, a missing name and an empty value all give "".
    if (found == file.end()) return "";
    const auto entry = found->second.find(name);
    return entry == found->second.end() ? "" : entry->second;
}

std::string FirstMissingEntry(const FileEntries& file, int generation)
{
    // Entries the file holds beyond that generation's are ignored.
    for (const GameEntry& entry : GameEntries(generation)) {
        if (ValueOf(file, entry.section, entry.name) != entry.value) return "[" + entry.section + "] " + entry.name;
    }
    return "";
}
