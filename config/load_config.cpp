// Reads "zorbax.cfg" into the configuration state, with the defaults and range rules of each
// entry. The loaded store stays open under ConfigHandle so that a save writes the game's own
// sections and entries back with the tool's.
#include "config/config.h"
#include "config/config_entries.h"

#include <algorithm>

namespace {

// Controller rows have no upper bound; negative ones become 0.
int32_t NotBelowZero(int32_t value) { return std::max(value, 0); }
// Any positive aiming mode means momentary (1).
int32_t PositiveIsOne(int32_t value) { return value > 0 ? 1 : 0; }

constexpr int32_t MouseScaleLimit = 262144;   // 4.0 in 16.16 fixed point

// Presets the default, reads the entry over it and applies the rule.
int32_t ReadNumber(IniHandle handle, const char* section, const char* name, int32_t fallback, NumberRule rule)
{
    int32_t value = fallback;
    IniReadInt(handle, section, name, &value);
    return rule ? rule(value) : value;
}

// Reads a text entry into buffer; 0 when the entry is missing. The store is asked, since any
// byte a marker could be may also begin a value of the file's.
int ReadPresentText(IniHandle handle, const char* section, const char* name, char (&buffer)[TextBufferSize])
{
    if (!IniHasEntry(handle, section, name))
        return 0;
    IniReadText(handle, section, name, buffer, sizeof(buffer));
    return 1;
}

// The GameFunctionNames text named by text, "" for anything else (the mouse rule).
const char* GameFunctionText(const char* text)
{
    const int32_t function = FindGameFunction(text);
    return function < 0 ? "" : GameFunctionNames[function];
}

// Rebinds slot to the function named by the Controls entry, when the entry is present.
void ReadMouseBinding(IniHandle handle, const char* name, const char*& slot)
{
    char buffer[TextBufferSize];
    if (ReadPresentText(handle, ControlsSection, name, buffer))
        slot = GameFunctionText(buffer);
}

void ReadSetupNumbers(IniHandle handle, ConfigState& state)
{
    for (const NumberEntry& entry : SetupNumbers)
        state.*entry.setting = ReadNumber(handle, entry.section, entry.name, entry.fallback, entry.rule);
}

// Binds the keys of one KeyDefinitions entry; Show_Console takes a single key.
void ReadKeyDefinition(IniHandle handle, const char* name, KeyAssignment& keys, bool single)
{
    char first[TextBufferSize] = "";
    char second[TextBufferSize] = "";
    if (single) {
        IniReadText(handle, KeySection, name, first, sizeof(first));
        keys.primary = FindKeyName(first);
        return;
    }
    IniReadTextPair(handle, KeySection, name, first, sizeof(first), second, sizeof(second));
    keys.primary = FindKeyName(first);
    keys.secondary = FindKeyName(second);
}

// Walks the KeyDefinitions entries in file order; names that are no game function are left alone.
void ReadKeyDefinitions(IniHandle handle, ConfigState& state)
{
    const int count = IniEntryCount(handle, KeySection);
    for (int position = 0; position < count; ++position) {
        const char* name = IniEntryName(handle, KeySection, position);
        const int32_t function = FindGameFunction(name);
        if (function >= 0)
            ReadKeyDefinition(handle, name, state.KeyAssignments[function], function == ShowConsoleFunction);
    }
}

// Single bindings of all buttons, double-click bindings of buttons 0-3 only.
void ReadMouseButtons(IniHandle handle, ConfigState& state)
{
    char name[TextBufferSize];
    for (int button = 0; button < MouseButtonCount; ++button) {
        MouseButtonEntryName(name, button, false);
        ReadMouseBinding(handle, name, state.MouseButtonAssignments[button].single);
        if (button >= ClickableMouseButtonCount)
            continue;
        MouseButtonEntryName(name, button, true);
        ReadMouseBinding(handle, name, state.MouseButtonAssignments[button].clicked);
    }
}

// Analog functions of the two axes (-1 for an unknown or empty name), then their scales.
void ReadMouseAnalog(IniHandle handle, ConfigState& state)
{
    char buffer[TextBufferSize];
    for (int axis = 0; axis < MouseAxisCount; ++axis)
        if (ReadPresentText(handle, ControlsSection, MouseAnalogAxisEntries[axis], buffer))
            state.MouseAnalogAxes[axis] = FindAnalogAxis(buffer);
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        const int32_t scale = ReadNumber(handle, ControlsSection, MouseAnalogScaleEntries[axis], 65536, nullptr);
        state.MouseAnalogScale[axis] = std::clamp(scale, -MouseScaleLimit, MouseScaleLimit);
    }
}

// Functions of the four mouse directions, entries MouseDigitalAxes<axis>_<direction>.
void ReadMouseDigitalAxes(IniHandle handle, ConfigState& state)
{
    char name[TextBufferSize];
    for (int slot = 0; slot < MouseDirectionCount; ++slot) {
        MouseDirectionEntryName(name, slot);
        ReadMouseBinding(handle, name, state.MouseDigitalAxes[slot]);
    }
}

} // namespace

void ReadConfigEntries(IniHandle handle, ConfigState& state)
{
    ReadSetupNumbers(handle, state);
    ReadKeyDefinitions(handle, state);
    state.ControllerType = ReadNumber(handle, ControlsSection, "ControllerType", 1, NotBelowZero);
    ReadMouseButtons(handle, state);
    ReadMouseAnalog(handle, state);
    ReadMouseDigitalAxes(handle, state);
    state.MouseAiming = ReadNumber(handle, ControlsSection, "MouseAiming", 0, PositiveIsOne);
}

void LoadConfig()
{
    // Only a missing file is skipped. One that is there but cannot be opened ends the run in
    // IniLoad, rather than being replaced by the defaults on the next save.
    if (FileIsPresent(ConfigFileName)) {
        Config.ConfigHandle = IniLoad(ConfigFileName);
        if (Config.ConfigHandle >= 0)
            ReadConfigEntries(Config.ConfigHandle, Config);
    }
    ConfigOnDisk = Config;   // the state as loaded, with no correction standing
}
