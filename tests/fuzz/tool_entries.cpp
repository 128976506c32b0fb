#include "tests/fuzz/tool_entries.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "files/file_text.h"

namespace {

// The sections of the tool's entries, as the documentation names them.
constexpr const char* Screen = "Screen Setup";
constexpr const char* Sound = "Sound Setup";
constexpr const char* Controls = "Controls";
constexpr const char* Keys = "KeyDefinitions";

// The load's rules of the numbers (docs/saving.md): what a value read from the file becomes.
int32_t ZeroOrOne(int32_t value) { return std::clamp(value, 0, 1); }
int32_t RendererOrZero(int32_t value) { return value >= 0 && value <= 3 ? value : 0; }
int32_t NegativeIsOff(int32_t value) { return value < 0 ? -1 : value; }
int32_t EightOrSixteen(int32_t value) { return value == 8 || value == 16 ? value : 8; }
int32_t MonoOrStereo(int32_t value) { return std::clamp(value, 1, 2); }
int32_t NotBelowZero(int32_t value) { return std::max(value, 0); }
int32_t PositiveIsOne(int32_t value) { return value > 0 ? 1 : 0; }
int32_t ScaleHeld(int32_t value) { return std::clamp(value, -262144, 262144); }

// What an entry of the tool's holds, and so where its value is in a state.
enum class EntryKind : uint8_t {
    Number,      // a number setting (the member)
    Scale,       // a mouse axis' scale (the slot: the axis)
    AnalogAxis,  // a mouse axis' analog function
    Button,      // a mouse button's function on a single click (the slot: the button)
    Clicked,     // its function on a double click
    Direction,   // a direction of mouse movement's function
    KeyPair,     // a game function's two keys (the slot: the function)
    OneKey,      // the console's one key
};

// One entry of the tool's: where it is, what it holds, its built-in value and its rule.
struct ToolEntry {
    const char* section;
    const char* name;
    EntryKind kind;
    int32_t ConfigState::*setting;  // a Number's
    int slot;                       // the axis, button, direction or function of the others
    int32_t builtIn;                // a number's value where the file has none
    const char* builtInText;        // a binding's or analog function's
    int32_t (*rule)(int32_t);       // a number's correction, null for none
};

// The entries of the setup sections and of Controls, in the order the first save writes them,
// with the built-in values that save writes.
constexpr ToolEntry SettingEntries[] = {
    {Screen, "ScreenMode", EntryKind::Number, &ConfigState::ScreenMode, 0, 1, nullptr, ZeroOrOne},
    {Screen, "ScreenWidth", EntryKind::Number, &ConfigState::ScreenWidth, 0, 640, nullptr, nullptr},
    {Screen, "ScreenHeight", EntryKind::Number, &ConfigState::ScreenHeight, 0, 480, nullptr, nullptr},
    {Screen, "Renderer", EntryKind::Number, &ConfigState::Renderer, 0, 0, nullptr, RendererOrZero},
    {Sound, "FXDevice", EntryKind::Number, &ConfigState::FXDevice, 0, 0, nullptr, NegativeIsOff},
    {Sound, "NumVoices", EntryKind::Number, &ConfigState::NumVoices, 0, 8, nullptr, nullptr},
    {Sound, "NumBits", EntryKind::Number, &ConfigState::NumBits, 0, 8, nullptr, EightOrSixteen},
    {Sound, "NumChannels", EntryKind::Number, &ConfigState::NumChannels, 0, 2, nullptr, MonoOrStereo},
    {Sound, "MixRate", EntryKind::Number, &ConfigState::MixRate, 0, 22050, nullptr, nullptr},
    {Sound, "MusicDevice", EntryKind::Number, &ConfigState::MusicDevice, 0, 0, nullptr, NegativeIsOff},
    {Controls, "ControllerType", EntryKind::Number, &ConfigState::ControllerType, 0, 1, nullptr, NotBelowZero},
    {Controls, "MouseAiming", EntryKind::Number, &ConfigState::MouseAiming, 0, 0, nullptr, PositiveIsOne},
    {Controls, "MouseButton0", EntryKind::Button, nullptr, 0, 0, "Fire", nullptr},
    {Controls, "MouseButtonClicked0", EntryKind::Clicked, nullptr, 0, 0, "", nullptr},
    {Controls, "MouseButton1", EntryKind::Button, nullptr, 1, 0, "Strafe", nullptr},
    {Controls, "MouseButtonClicked1", EntryKind::Clicked, nullptr, 1, 0, "Open", nullptr},
    {Controls, "MouseButton2", EntryKind::Button, nullptr, 2, 0, "Move_Forward", nullptr},
    {Controls, "MouseButtonClicked2", EntryKind::Clicked, nullptr, 2, 0, "", nullptr},
    {Controls, "MouseButton3", EntryKind::Button, nullptr, 3, 0, "", nullptr},
    {Controls, "MouseButtonClicked3", EntryKind::Clicked, nullptr, 3, 0, "", nullptr},
    {Controls, "MouseButton4", EntryKind::Button, nullptr, 4, 0, "", nullptr},
    {Controls, "MouseButton5", EntryKind::Button, nullptr, 5, 0, "", nullptr},
    {Controls, "MouseAnalogAxes0", EntryKind::AnalogAxis, nullptr, 0, 0, "analog_turning", nullptr},
    {Controls, "MouseAnalogAxes1", EntryKind::AnalogAxis, nullptr, 1, 0, "analog_moving", nullptr},
    {Controls, "MouseAnalogScale0", EntryKind::Scale, nullptr, 0, 65536, nullptr, ScaleHeld},
    {Controls, "MouseAnalogScale1", EntryKind::Scale, nullptr, 1, 65536, nullptr, ScaleHeld},
    {Controls, "MouseDigitalAxes0_0", EntryKind::Direction, nullptr, 0, 0, "", nullptr},
    {Controls, "MouseDigitalAxes0_1", EntryKind::Direction, nullptr, 1, 0, "", nullptr},
    {Controls, "MouseDigitalAxes1_0", EntryKind::Direction, nullptr, 2, 0, "", nullptr},
    {Controls, "MouseDigitalAxes1_1", EntryKind::Direction, nullptr, 3, 0, "", nullptr},
};

// The function that has one key, the console's.
constexpr const char* OneKeyFunction = "Show_Console";

// Every entry of the tool's: the settings, then one KeyDefinitions entry per game function,
// its built-in keys those of the built-in key table.
std::vector<ToolEntry> MakeToolEntries()
{
    std::vector<ToolEntry> entries(std::begin(SettingEntries), std::end(SettingEntries));
    for (int function = 0; function < GameFunctionCount; ++function) {
        const char* name = GameFunctionNames[function];
        const EntryKind kind = std::strcmp(name, OneKeyFunction) == 0 ? EntryKind::OneKey : EntryKind::KeyPair;
        entries.push_back(ToolEntry{Keys, name, kind, nullptr, function, 0, nullptr, nullptr});
    }
    return entries;
}

// The table, made once.
const std::vector<ToolEntry>& ToolEntries()
{
    static const std::vector<ToolEntry> entries = MakeToolEntries();
    return entries;
}

// A name as the lookups see it: its letters folded.
std::string Folded(const char* text)
{
    std::string folded = text != nullptr ? text : "<null>";
    for (char& byte : folded) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    return folded;
}

// The names of a table, folded, for lookups by a folded name.
std::unordered_set<std::string> FoldedNames(const char* const* table, int count)
{
    std::unordered_set<std::string> names;
    for (int row = 0; row < count; ++row) names.insert(Folded(table[row]));
    return names;
}

// The text folded when the table (folded) has that name, "" when not: names no table knows bind
// nothing.
std::string KnownName(const std::unordered_set<std::string>& table, const char* text)
{
    std::string folded = Folded(text);
    return table.count(folded) != 0 ? folded : "";
}

// A key name as a load takes it.
std::string KnownKey(const char* text)
{
    static const std::unordered_set<std::string> keys = FoldedNames(KeyNames, KeyNameCount);
    return KnownName(keys, text);
}

// A game function's name as a load takes it.
std::string KnownFunction(const char* text)
{
    static const std::unordered_set<std::string> functions = FoldedNames(GameFunctionNames, GameFunctionCount);
    return KnownName(functions, text);
}

// An analog function's name as a load takes it.
std::string KnownAnalogAxis(const char* text)
{
    static const std::unordered_set<std::string> axes = FoldedNames(AnalogAxisNames, AnalogAxisCount);
    return KnownName(axes, text);
}

// "section" and "entry" folded, as one key.
std::string EntryKey(const char* section, const char* entry)
{
    return Folded(section) + '\n' + Folded(entry);
}

// The keys of the tool's entries, made once.
std::unordered_set<std::string> MakeOwnedKeys()
{
    std::unordered_set<std::string> keys;
    for (const ToolEntry& entry : ToolEntries()) keys.insert(EntryKey(entry.section, entry.name));
    return keys;
}

// A function's two keys in one text.
std::string KeyPairText(const std::string& primary, const std::string& secondary)
{
    return primary + " | " + secondary;
}

// An analog function row of a state by its name, "" for none (-1), "<row N>" for a row no table has.
std::string AnalogAxisOfRow(int32_t row)
{
    if (row >= 0 && row < AnalogAxisCount) return Folded(AnalogAxisNames[row]);
    return row == -1 ? "" : "<row " + std::to_string(row) + ">";
}

// The entry's value in the state.
std::string ValueInState(const ToolEntry& entry, const ConfigState& state)
{
    switch (entry.kind) {
    case EntryKind::Number: return std::to_string(state.*entry.setting);
    case EntryKind::Scale: return std::to_string(state.MouseAnalogScale[entry.slot]);
    case EntryKind::AnalogAxis: return AnalogAxisOfRow(state.MouseAnalogAxes[entry.slot]);
    case EntryKind::Button: return Folded(state.MouseButtonAssignments[entry.slot].single);
    case EntryKind::Clicked: return Folded(state.MouseButtonAssignments[entry.slot].clicked);
    case EntryKind::Direction: return Folded(state.MouseDigitalAxes[entry.slot]);
    case EntryKind::OneKey: return Folded(state.KeyAssignments[entry.slot].primary);
    case EntryKind::KeyPair: {
        const KeyAssignment& keys = state.KeyAssignments[entry.slot];
        return KeyPairText(Folded(keys.primary), Folded(keys.secondary));
    }
    }
    return "<kind>";
}

// The entry's value where the file has none.
std::string BuiltInValue(const ToolEntry& entry)
{
    const DefaultKeyRow& keys = DefaultKeyTable[entry.slot];
    switch (entry.kind) {
    case EntryKind::Number:
    case EntryKind::Scale: return std::to_string(entry.builtIn);
    case EntryKind::OneKey: return Folded(keys.primary);
    case EntryKind::KeyPair: return KeyPairText(Folded(keys.primary), Folded(keys.secondary));
    default: return Folded(entry.builtInText);
    }
}

// The entry's value as a load reads it from the store, the entry there.
std::string ValueInStore(const ToolEntry& entry, IniHandle handle)
{
    char first[256] = "";
    char second[256] = "";
    switch (entry.kind) {
    case EntryKind::Number:
    case EntryKind::Scale: {
        int32_t value = entry.builtIn;
        IniReadInt(handle, entry.section, entry.name, &value);
        return std::to_string(entry.rule != nullptr ? entry.rule(value) : value);
    }
    case EntryKind::OneKey:
        IniReadText(handle, entry.section, entry.name, first, sizeof first);
        return KnownKey(first);
    case EntryKind::KeyPair:
        IniReadTextPair(handle, entry.section, entry.name, first, sizeof first, second, sizeof second);
        return KeyPairText(KnownKey(first), KnownKey(second));
    case EntryKind::AnalogAxis:
        IniReadText(handle, entry.section, entry.name, first, sizeof first);
        return KnownAnalogAxis(first);
    default:
        IniReadText(handle, entry.section, entry.name, first, sizeof first);
        return KnownFunction(first);
    }
}

// The names of the table's entries of a section.
std::vector<std::string> EntryNamesOf(const char* section)
{
    std::vector<std::string> names;
    for (const ToolEntry& entry : ToolEntries()) {
        if (std::strcmp(entry.section, section) == 0) names.emplace_back(entry.name);
    }
    return names;
}

// The "Section/Entry" names of the table, made once.
std::vector<std::string> MakeToolValueNames()
{
    std::vector<std::string> names;
    for (const ToolEntry& entry : ToolEntries()) names.push_back(std::string(entry.section) + "/" + entry.name);
    return names;
}

}  // namespace

bool IsOwnedEntry(const char* section, const char* entry)
{
    static const std::unordered_set<std::string> owned = MakeOwnedKeys();
    return owned.count(EntryKey(section, entry)) != 0;
}

const std::vector<std::string>& OwnedEntriesOf(const std::string& section)
{
    static const std::vector<std::string> screen = EntryNamesOf(Screen);
    static const std::vector<std::string> sound = EntryNamesOf(Sound);
    static const std::vector<std::string> controls = EntryNamesOf(Controls);
    static const std::vector<std::string> keys = EntryNamesOf(Keys);
    static const std::vector<std::string> none;
    const char* name = section.c_str();
    if (IniNamesEqual(name, Screen)) return screen;
    if (IniNamesEqual(name, Sound)) return sound;
    if (IniNamesEqual(name, Controls)) return controls;
    if (IniNamesEqual(name, Keys)) return keys;
    return none;
}

std::vector<std::string> ToolValues(const ConfigState& state)
{
    std::vector<std::string> values;
    for (const ToolEntry& entry : ToolEntries()) values.push_back(ValueInState(entry, state));
    return values;
}

std::vector<std::string> ToolValuesOfStore(IniHandle handle)
{
    std::vector<std::string> values;
    for (const ToolEntry& entry : ToolEntries()) {
        const bool present = IniHasEntry(handle, entry.section, entry.name);
        values.push_back(present ? ValueInStore(entry, handle) : BuiltInValue(entry));
    }
    return values;
}

const std::vector<std::string>& ToolValueNames()
{
    static const std::vector<std::string> names = MakeToolValueNames();
    return names;
}

IniHandle StoreOfBytes(const std::string& bytes)
{
    IniHandle handle = IniCreate("bytes");
    auto* copy = static_cast<char*>(SafeMalloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    const FileText text = TextOfFile(copy, static_cast<ptrdiff_t>(bytes.size()));
    IniParse(handle, text.text, text.length);
    SafeFree(text.block);
    return handle;
}
