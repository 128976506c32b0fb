// Writes the configuration state into the store and the store to "zorbax.cfg". Entries the
// store already holds keep their place and get new values; missing ones are appended at the
// end of their section, missing sections at the end of the file. The game's own sections and
// entries are those of the file as it is when the new file takes its place.
#include "config/config.h"
#include "config/config_entries.h"


namespace {

// A setting of the game that the tool neither edits nor reads, written into a new store only.
struct ExtraSetting {
    const char* section;
    const char* name;
    int32_t value;
};

constexpr ExtraSetting FirstSaveExtras[] = {
    {ScreenSection, "Shadows", 1},
    {ScreenSection, "Detail", 1},
    {ScreenSection, "Tilt", 1},
    {ScreenSection, "Messages", 1},
    {SoundSection, "FXVolume", 200},
    {SoundSection, "MusicVolume", 200},
    {SoundSection, "SoundToggle", 1},
    {SoundSection, "VoiceToggle", 1},
    {SoundSection, "AmbienceToggle", 1},
    {SoundSection, "MusicToggle", 1},
    {ControlsSection, "MouseSensitivity", 45056},
};

// Writes a number in decimal.
void WriteNumber(const char* section, const char* name, int32_t value)
{
    IniWriteInt(Config.ConfigHandle, section, name, value, 0);
}

// Creates the store of a first save, holding the game's extra settings; -1 when no slot is free.
IniHandle CreateFirstSaveStore()
{
    const IniHandle handle = IniCreate(ConfigFileName);
    if (handle < 0)
        return handle;
    for (const ExtraSetting& extra : FirstSaveExtras) {
        IniAddSection(handle, extra.section);
        IniWriteInt(handle, extra.section, extra.name, extra.value, 0);
    }
    return handle;
}

// The number settings of the two setup sections, in table order.
void WriteSetupNumbers()
{
    for (const NumberEntry& entry : SetupNumbers)
        WriteNumber(entry.section, entry.name, Config.*entry.setting);
}

// Single binding of each button, each followed by its double-click binding for buttons 0-3.
void WriteMouseButtons()
{
    char name[TextBufferSize];
    for (int button = 0; button < MouseButtonCount; ++button) {
        MouseButtonEntryName(name, button, false);
        IniWriteText(Config.ConfigHandle, ControlsSection, name, Config.MouseButtonAssignments[button].single);
        if (button >= ClickableMouseButtonCount)
            continue;
        MouseButtonEntryName(name, button, true);
        IniWriteText(Config.ConfigHandle, ControlsSection, name, Config.MouseButtonAssignments[button].clicked);
    }
}

// The AnalogAxisNames text of a row, "" for none.
const char* AnalogAxisText(int32_t row)
{
    return row >= 0 && row < AnalogAxisCount ? AnalogAxisNames[row] : "";
}

// Analog functions of both axes, their scales, then the four direction bindings.
void WriteMouseAxes()
{
    for (int axis = 0; axis < MouseAxisCount; ++axis)
        IniWriteText(Config.ConfigHandle, ControlsSection, MouseAnalogAxisEntries[axis],
                     AnalogAxisText(Config.MouseAnalogAxes[axis]));
    for (int axis = 0; axis < MouseAxisCount; ++axis)
        WriteNumber(ControlsSection, MouseAnalogScaleEntries[axis], Config.MouseAnalogScale[axis]);
    char name[TextBufferSize];
    for (int slot = 0; slot < MouseDirectionCount; ++slot) {
        MouseDirectionEntryName(name, slot);
        IniWriteText(Config.ConfigHandle, ControlsSection, name, Config.MouseDigitalAxes[slot]);
    }
}

void WriteControls()
{
    IniAddSection(Config.ConfigHandle, ControlsSection);
    WriteNumber(ControlsSection, "ControllerType", Config.ControllerType);
    WriteNumber(ControlsSection, "MouseAiming", Config.MouseAiming);
    WriteMouseButtons();
    WriteMouseAxes();
}

// One entry per game function in table order: a key pair, or Show_Console's single key.
void WriteKeyDefinitions()
{
    IniAddSection(Config.ConfigHandle, KeySection);
    for (int function = 0; function < GameFunctionCount; ++function) {
        const KeyAssignment& keys = Config.KeyAssignments[function];
        if (function == ShowConsoleFunction)
            IniWriteText(Config.ConfigHandle, KeySection, GameFunctionNames[function], keys.primary);
        else
            IniWriteTextPair(Config.ConfigHandle, KeySection, GameFunctionNames[function], keys.primary, keys.secondary);
    }
}

// How many times a save reads the file anew when another program keeps writing it meanwhile.
constexpr int SaveAttempts = 5;

// The game's sections and entries as they are on the disk now: when another program (the game,
// an editor, a second copy of the tool) has written zorbax.cfg since the tool last read or wrote
// it, the file is loaded again, and the tool's entries that the player left alone take its
// values. A file that is gone leaves the store as it is. 0, or -1 when the file is there but
// cannot be read (another program writing it for longer than about a second, say).
int TakeInChangesOnDisk()
{
    IniHandle current = -1;
    const int found = IniLoadIfChanged(Config.ConfigHandle, ConfigFileName, &current);
    if (found == IniFileSame || found == IniFileMissing)
        return 0;
    if (found == IniFileUnreadable || current < 0)
        return -1;
    // As a fresh start reads the file: an entry the other program removed is the built-in value.
    ConfigState now = BuiltInConfig();
    ReadConfigEntries(current, now);
    TakeInOthersEntries(now);
    IniFree(Config.ConfigHandle);
    Config.ConfigHandle = current;
    return 0;
}

// Writes every one of the tool's entries into the store, creating it for a first save; false
// when no store slot is free.
bool WriteConfigEntries()
{
    if (Config.ConfigHandle < 0) {
        Config.ConfigHandle = CreateFirstSaveStore();
        if (Config.ConfigHandle < 0)
            return false;
    }
    WriteSetupNumbers();
    WriteControls();
    WriteKeyDefinitions();
    return true;
}

} // namespace

int SaveConfig()
{
    for (int attempt = 0; attempt < SaveAttempts; ++attempt) {
        if (TakeInChangesOnDisk() != 0 || !WriteConfigEntries())
            return -1;
        const int saved = IniSaveIfUnchanged(Config.ConfigHandle, ConfigFileName);
        if (saved == 0)
            ConfigOnDisk = Config;   // what the file holds now, with no correction standing
        if (saved <= 0)
            return saved;
    }
    return -1;  // the file kept changing: IniSaveError says it is in use
}
