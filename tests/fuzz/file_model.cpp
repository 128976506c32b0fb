#include "tests/fuzz/file_model.h"

#include "config/config.h"
#include "config/config_entries.h"
#include "tests/fuzz/tool_entries.h"

namespace {

// Sections a file may hold: the tool's four (one in other letters), the game's, and the entries
// before any header.
constexpr const char* SectionNames[] = {
    ScreenSection, SoundSection, ControlsSection, KeySection, "Multiplayer", "Network",
    "Comm Setup",  "",           "CONTROLS",      "Misc",
};
constexpr int ToolSectionCount = 4;

// Entries of the game's, some named like the tool's (a double click of a button the tool does
// not write, a third mouse axis).
constexpr const char* GameEntryNames[] = {
    "Shadows", "Detail",    "Tilt",       "Messages",            "FXVolume",
    "MusicVolume", "SoundToggle", "MouseSensitivity", "Color",    "Port",
    "PlayerName",  "RTSName0",    "CombatMacro0",     "MouseButtonClicked5", "MouseDigitalAxes2_0",
};

// Numbers of the tool's entries: the tables' values, the edges of the load's rules and beyond,
// and texts that are no number.
constexpr const char* NumberValues[] = {
    "0",     "1",      "2",       "3",      "-1",     "-5",      "8",       "16",
    "12",    "640",    "800",     "1024",   "480",    "768",     "22050",   "44100",
    "8000",  "65536",  "-65536",  "131072", "262144", "300000",  "-262145", "0x20",
    "7x",    "",       "abc",     "2147483647", "-2147483648", "99999999999", "4", "-2",
};

// Values of the game's entries.
constexpr const char* GameValues[] = {
    "0", "1", "5", "200", "\"Duke\"", "hello world", "\"a \\\"quoted\\\" text\"", "3.5", "-1", "", "\"\"",
};

// Odd mouse bindings: bare, in capitals, a name no table has, a number.
constexpr const char* OddBindings[] = {"Fire", "\"FIRE\"", "\"NoSuchFunction\"", "\"ANALOG_Moving\"", "42", "\"\""};

// A value as the store writes a text: quoted and escaped.
std::string Quoted(const char* first, const char* second, bool pair)
{
    static const IniHandle scratch = IniCreate("quoting");
    if (pair) {
        IniWriteTextPair(scratch, "Q", "Q", first, second);
    } else {
        IniWriteText(scratch, "Q", "Q", first);
    }
    return IniRawValue(scratch, "Q", "Q");
}

// A key name, none, or a name no table has.
const char* KeyPick(unsigned pick)
{
    const unsigned row = pick % (KeyNameCount + 2);
    return row < KeyNameCount ? KeyNames[row] : row == KeyNameCount ? "" : "NoSuchKey";
}

// A KeyDefinitions value: mostly two keys, sometimes one.
std::string KeysValue(unsigned pick)
{
    const char* first = KeyPick(pick);
    const char* second = KeyPick(pick * 7 + 3);
    return pick % 16 == 15 ? Quoted(first, "", false) : Quoted(first, second, true);
}

// A mouse binding: a function, an analog function, none, or an odd one.
std::string BindingValue(unsigned pick)
{
    switch (pick % 4) {
    case 0: return Quoted(GameFunctionNames[pick / 4 % GameFunctionCount], "", false);
    case 1: return Quoted(AnalogAxisNames[pick / 4 % AnalogAxisCount], "", false);
    case 2: return Quoted("", "", false);
    default: return OddBindings[pick / 4 % std::size(OddBindings)];
    }
}

// True when the name begins with prefix, letters folded.
bool StartsWith(const std::string& name, const char* prefix)
{
    const std::string start = name.substr(0, std::char_traits<char>::length(prefix));
    return IniNamesEqual(start.c_str(), prefix);
}

// A value for the entry: of the kind the tool reads there for its own entries, else a game's.
std::string ValueFor(const std::string& section, const std::string& name, unsigned pick)
{
    if (!IsOwnedEntry(section.c_str(), name.c_str())) return GameValues[pick % std::size(GameValues)];
    if (IniNamesEqual(section.c_str(), KeySection)) return KeysValue(pick);
    if (StartsWith(name, "MouseButton") || StartsWith(name, "MouseDigitalAxes") || StartsWith(name, "MouseAnalogAxes")) {
        return BindingValue(pick);
    }
    return NumberValues[pick % std::size(NumberValues)];
}

// An entry name for the section: mostly one of the tool's in its own sections, else a game's;
// now and then in capitals.
std::string EntryNameFor(const std::string& section, unsigned pick)
{
    const std::vector<std::string>& owned = OwnedEntriesOf(section);
    std::string name = !owned.empty() && pick % 256 < 176 ? owned[pick % owned.size()]
                                                          : GameEntryNames[pick % std::size(GameEntryNames)];
    if (pick % 256 >= 248) {
        for (char& byte : name) {
            if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return name;
}

// The section of that name (letters folded), appended when missing.
ModelSection& SectionNamed(FileModel& model, const std::string& name)
{
    for (ModelSection& section : model) {
        if (IniNamesEqual(section.name.c_str(), name.c_str())) return section;
    }
    model.push_back(ModelSection{name, {}});
    return model.back();
}

// Sets the entry (letters folded), appending it when missing.
void SetEntry(ModelSection& section, const std::string& name, const std::string& value)
{
    for (ModelEntry& entry : section.entries) {
        if (IniNamesEqual(entry.name.c_str(), name.c_str())) {
            entry.value = value;
            return;
        }
    }
    section.entries.push_back(ModelEntry{name, value});
}

// Sets an entry of a section chosen by pick, named and valued by the other picks.
void SetPickedEntry(FileModel& model, const char* sectionName, unsigned entryPick, unsigned valuePick)
{
    ModelSection& section = SectionNamed(model, sectionName);
    const std::string name = EntryNameFor(section.name, entryPick);
    SetEntry(section, name, ValueFor(section.name, name, valuePick));
}

}  // namespace

std::vector<EntryName> PlayersEntries;

FileModel GenerateFile(FuzzInput& in)
{
    FileModel model;
    const int sections = 1 + Choose(in, 6);
    for (int s = 0; s < sections; ++s) {
        const char* name = ChooseFrom(in, SectionNames);
        const int entries = Choose(in, 9);
        SectionNamed(model, name);
        for (int e = 0; e < entries; ++e) {
            const uint8_t entryPick = NextByte(in);
            SetPickedEntry(model, name, entryPick, NextByte(in));
        }
    }
    return model;
}

std::vector<FileEdit> ReadEdits(FuzzInput& in)
{
    std::vector<FileEdit> edits(static_cast<size_t>(Choose(in, 7)));
    for (FileEdit& edit : edits) {
        const uint8_t kind = NextByte(in);
        const uint8_t section = NextByte(in);
        const uint8_t entry = NextByte(in);
        edit = FileEdit{kind, section, entry, NextByte(in)};
    }
    return edits;
}

void MakeEdit(FileModel& model, const FileEdit& edit, int round)
{
    const unsigned sectionPick = edit.section;
    const unsigned entryPick = edit.entry;
    const unsigned valuePick = edit.value + 29 * static_cast<unsigned>(round);
    switch (edit.kind % 7) {
    case 0:
        SetPickedEntry(model, SectionNames[sectionPick % std::size(SectionNames)], entryPick, valuePick);
        break;
    case 1:
        SetPickedEntry(model, SectionNames[sectionPick % ToolSectionCount], entryPick % 176, valuePick);
        break;
    case 2:
        if (!model.empty()) {
            std::vector<ModelEntry>& entries = model[sectionPick % model.size()].entries;
            if (!entries.empty()) entries.erase(entries.begin() + static_cast<ptrdiff_t>(entryPick % entries.size()));
        }
        break;
    case 3:
        if (!model.empty()) model.erase(model.begin() + static_cast<ptrdiff_t>(sectionPick % model.size()));
        break;
    case 4:
        SetPickedEntry(model, SectionNames[4 + sectionPick % (std::size(SectionNames) - 4)], entryPick, valuePick);
        break;
    case 6:
        if (!PlayersEntries.empty()) {
            const EntryName& entry = PlayersEntries[entryPick % PlayersEntries.size()];
            ModelSection& section = SectionNamed(model, entry.section);
            SetEntry(section, entry.name, ValueFor(section.name, entry.name, valuePick));
        }
        break;
    default:
        if (!model.empty()) {
            const auto moved = model.begin() + static_cast<ptrdiff_t>(sectionPick % model.size());
            ModelSection section = *moved;
            model.erase(moved);
            model.push_back(section);
        }
        break;
    }
}

FileModel ModelOfStore(IniHandle handle, bool (*skip)(const char* section, const char* entry))
{
    FileModel model;
    for (int s = 0; s < IniSectionCount(handle); ++s) {
        ModelSection section{IniSectionName(handle, s), {}};
        const char* sectionName = section.name.c_str();
        for (int e = 0; e < IniEntryCount(handle, sectionName); ++e) {
            const char* name = IniEntryName(handle, sectionName, e);
            if (skip == nullptr || !skip(sectionName, name))
                section.entries.push_back(ModelEntry{name, IniRawValue(handle, sectionName, name)});
        }
        model.push_back(section);
    }
    return model;
}

FileModel ModelOfBytes(const std::string& bytes)
{
    const IniHandle handle = StoreOfBytes(bytes);
    FileModel model = ModelOfStore(handle);
    IniFree(handle);
    return model;
}

std::string TextOfModel(const FileModel& model, uint8_t layout)
{
    const char* equals = layout & 1 ? " = " : "=";
    const char* lineEnd = layout & 2 ? "\r\n" : "\n";
    std::string text = layout & 4 ? std::string("; written by the game") + lineEnd : "";
    auto putEntries = [&](const ModelSection& section) {
        for (const ModelEntry& entry : section.entries) text += entry.name + equals + entry.value + lineEnd;
    };
    for (const ModelSection& section : model) {
        if (section.name.empty()) putEntries(section);
    }
    for (const ModelSection& section : model) {
        if (section.name.empty()) continue;
        if (layout & 8) text += lineEnd;
        text += "[" + section.name + "]" + lineEnd;
        putEntries(section);
    }
    return text;
}
