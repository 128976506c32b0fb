// Another program's changes to the tool's own entries: the game, or a second copy of the tool,
// may write zorbax.cfg while the tool is open. An entry that the player left as it was on disk
// takes the value the file holds now; an entry the player changed keeps the player's value, and
// stays the player's until a save writes it.
#include "config/config.h"
#include "config/config_entries.h"

ConfigState ConfigOnDisk;

namespace {

// True when two binding texts name the same key or function; the tables and the built-in
// bindings spell a few keys in other letter cases ("KPad6", "Kpad6").
bool SameBinding(const char* a, const char* b)
{
    return IniNamesEqual(a, b);
}

// Takes the file's number when the player left the setting as it was on disk; it is then on disk
// as the file holds it. A setting the player changed keeps the value it was changed from, so that
// it stays the player's through any later write of the other program's, also one that happens to
// give the player's value first and another one next.
void TakeIfUntouched(int32_t& mine, int32_t& before, int32_t now)
{
    if (mine == before && now != before)
        mine = before = now;
}

// Takes the file's binding when the player left it as it was on disk.
void TakeIfUntouched(const char*& mine, const char*& before, const char* now)
{
    if (SameBinding(mine, before) && !SameBinding(now, before))
        mine = before = now;
}

// Takes the file's two keys of a function, one entry of the file, when the player left both.
void TakeIfUntouched(KeyAssignment& mine, KeyAssignment& before, const KeyAssignment& now)
{
    const bool untouched = SameBinding(mine.primary, before.primary) && SameBinding(mine.secondary, before.secondary);
    const bool changed = !SameBinding(now.primary, before.primary) || !SameBinding(now.secondary, before.secondary);
    if (untouched && changed)
        mine = before = now;
}

void TakeNumbers(const ConfigState& now)
{
    for (const NumberEntry& entry : SetupNumbers)
        TakeIfUntouched(Config.*entry.setting, ConfigOnDisk.*entry.setting, now.*entry.setting);
    TakeIfUntouched(Config.ControllerType, ConfigOnDisk.ControllerType, now.ControllerType);
    TakeIfUntouched(Config.MouseAiming, ConfigOnDisk.MouseAiming, now.MouseAiming);
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        TakeIfUntouched(Config.MouseAnalogAxes[axis], ConfigOnDisk.MouseAnalogAxes[axis], now.MouseAnalogAxes[axis]);
        TakeIfUntouched(Config.MouseAnalogScale[axis], ConfigOnDisk.MouseAnalogScale[axis], now.MouseAnalogScale[axis]);
    }
}

void TakeBindings(const ConfigState& now)
{
    for (int button = 0; button < MouseButtonCount; ++button) {
        MouseButtonAssignment& mine = Config.MouseButtonAssignments[button];
        MouseButtonAssignment& before = ConfigOnDisk.MouseButtonAssignments[button];
        TakeIfUntouched(mine.single, before.single, now.MouseButtonAssignments[button].single);
        TakeIfUntouched(mine.clicked, before.clicked, now.MouseButtonAssignments[button].clicked);
    }
    for (int slot = 0; slot < MouseDirectionCount; ++slot)
        TakeIfUntouched(Config.MouseDigitalAxes[slot], ConfigOnDisk.MouseDigitalAxes[slot], now.MouseDigitalAxes[slot]);
    for (int function = 0; function < GameFunctionCount; ++function)
        TakeIfUntouched(Config.KeyAssignments[function], ConfigOnDisk.KeyAssignments[function],
                        now.KeyAssignments[function]);
}

} // namespace

void TakeInOthersEntries(const ConfigState& now)
{
    TakeNumbers(now);
    TakeBindings(now);
}

void CorrectFileSetting(int32_t ConfigState::*setting, int32_t value)
{
    if (Config.*setting == ConfigOnDisk.*setting)
        ConfigOnDisk.*setting = value;
    Config.*setting = value;
}
