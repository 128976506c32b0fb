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
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/tool_entries.h"

namespace {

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
    IniHandle game = StoreOfBytes(std::string(bytes, size));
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
