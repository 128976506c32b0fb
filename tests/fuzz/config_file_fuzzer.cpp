// Feeds arbitrary bytes as "zorbax.cfg" through a whole run of the configuration model: the
// built-in bindings, the load and the save. The saved file, loaded again, must hold every
// section and entry of the game's that the tool does not own with its raw value and in its
// order, every setting the tool owns within its range, and load and save as the same bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_entries.h"
#include "settings/file_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The Controls entries the tool reads and writes besides the numbered mouse entries.
constexpr const char* ControlsNumbers[] = {"ControllerType", "MouseAiming"};

// The names of the Controls entries the tool writes, made once.
std::vector<std::string> OwnedControlNames()
{
    std::vector<std::string> names(std::begin(ControlsNumbers), std::end(ControlsNumbers));
    char name[TextBufferSize];
    for (int button = 0; button < MouseButtonCount; ++button) {
        MouseButtonEntryName(name, button, false);
        names.emplace_back(name);
        if (button < ClickableMouseButtonCount) {
            MouseButtonEntryName(name, button, true);
            names.emplace_back(name);
        }
    }
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        names.emplace_back(MouseAnalogAxisEntries[axis]);
        names.emplace_back(MouseAnalogScaleEntries[axis]);
    }
    for (int direction = 0; direction < MouseDirectionCount; ++direction) {
        MouseDirectionEntryName(name, direction);
        names.emplace_back(name);
    }
    return names;
}

// True when the name is one of the Controls entries the tool writes.
bool IsOwnedControl(const char* entry)
{
    static const std::vector<std::string> owned = OwnedControlNames();
    for (const std::string& name : owned) {
        if (IniNamesEqual(entry, name.c_str())) return true;
    }
    return false;
}

// True for the entries whose values the tool writes; every other entry is the game's own.
bool IsOwnedEntry(const char* section, const char* entry)
{
    for (const NumberEntry& number : SetupNumbers) {
        if (IniNamesEqual(section, number.section) && IniNamesEqual(entry, number.name)) return true;
    }
    if (IniNamesEqual(section, ControlsSection)) return IsOwnedControl(entry);
    return IniNamesEqual(section, KeySection) && FindGameFunction(entry) >= 0;
}

// True when the binding is "" or one of the table's own texts (the pointer, not a copy).
bool IsTableText(const char* text, const char* const* table, int count)
{
    if (text == nullptr) return false;
    if (text[0] == '\0') return true;
    for (int row = 0; row < count; ++row) {
        if (text == table[row]) return true;
    }
    return false;
}

// True when the key slot holds "", a KeyNames text or the built-in text of that function.
bool IsKeyText(const char* text, int function, bool secondary)
{
    const DefaultKeyRow& builtIn = DefaultKeyTable[function];
    return IsTableText(text, KeyNames, KeyNameCount) || text == (secondary ? builtIn.secondary : builtIn.primary);
}

// True when every key binding is "" or, letter for letter, a KeyNames text: no built-in text
// outside the key table ("KPad5" to "KPad7") is left, which a load would turn into another text.
bool KeysAreTableTexts()
{
    for (const KeyAssignment& keys : Config.KeyAssignments) {
        for (const char* text : {keys.primary, keys.secondary}) {
            if (text[0] != '\0' && std::strcmp(FindKeyName(text), text) != 0) return false;
        }
    }
    return true;
}

// Every setting the tool owns is within the range its load rule gives.
void RequireSettingsInRange()
{
    Require(Config.ScreenMode == 0 || Config.ScreenMode == 1);
    Require(Config.Renderer >= 0 && Config.Renderer <= 3);
    Require(Config.FXDevice >= -1 && Config.MusicDevice >= -1);
    Require(Config.NumBits == 8 || Config.NumBits == 16);
    Require(Config.NumChannels == 1 || Config.NumChannels == 2);
    Require(Config.ControllerType >= 0);
    Require(Config.MouseAiming == 0 || Config.MouseAiming == 1);
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        Require(Config.MouseAnalogScale[axis] >= -262144 && Config.MouseAnalogScale[axis] <= 262144);
        Require(Config.MouseAnalogAxes[axis] >= -1 && Config.MouseAnalogAxes[axis] < AnalogAxisCount);
    }
    for (int function = 0; function < GameFunctionCount; ++function) {
        Require(IsKeyText(Config.KeyAssignments[function].primary, function, false));
        Require(IsKeyText(Config.KeyAssignments[function].secondary, function, true));
    }
    for (const MouseButtonAssignment& button : Config.MouseButtonAssignments) {
        Require(IsTableText(button.single, GameFunctionNames, GameFunctionCount));
        Require(IsTableText(button.clicked, GameFunctionNames, GameFunctionCount));
    }
    for (const char* direction : Config.MouseDigitalAxes) {
        Require(IsTableText(direction, GameFunctionNames, GameFunctionCount));
    }
}

// One run of the tool on the file in the folder: built-in bindings, load, and a save that must
// succeed. The store stays open under ConfigHandle.
void LoadAndSave()
{
    Config = ConfigState{};
    SetDefaultBindings();
    LoadConfig();
    Require(SaveConfig() == 0);
}

// Releases the store of the last run.
void EndRun()
{
    IniFree(Config.ConfigHandle);
    Config.ConfigHandle = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    // The game's entries as a load reads the file: a byte-order mark skipped, UTF-16 made narrow.
    IniHandle game = IniCreate("game");
    auto* copy = static_cast<char*>(SafeMalloc(size));
    std::memcpy(copy, bytes, size);
    const FileText text = TextOfFile(copy, static_cast<ptrdiff_t>(size));
    IniParse(game, text.text, text.length);
    SafeFree(text.block);
    WriteWholeFile(ConfigFileName, bytes, size);

    LoadAndSave();
    const bool stable = KeysAreTableTexts();
    EndRun();
    const std::string firstSave = ReadWholeFile(ConfigFileName);

    LoadAndSave();
    RequireSettingsInRange();
    RequireSameEntries(game, Config.ConfigHandle, IsOwnedEntry, false);
    EndRun();
    const std::string secondSave = ReadWholeFile(ConfigFileName);
    if (stable) {
        Require(secondSave == firstSave);
    } else {
        // The built-in texts outside the key table were read back as table texts; from now on
        // the file stays as it is.
        LoadAndSave();
        EndRun();
        Require(ReadWholeFile(ConfigFileName) == secondSave);
    }
    IniFree(game);
    return 0;
}
