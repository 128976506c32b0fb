// Another program's changes to the tool's own entries: the game, or a second copy of the tool,
// may write zorbax.cfg while the tool is open. An entry that the player left as it was on disk
// takes the value the file holds now; an entry the player changed keeps the player's value, and
// stays the player's until a save writes it. A value a dialog corrected as it opened is neither:
// the save writes the file's value of its moment, corrected by the same rule.
#include "config/config.h"
#include "config/config_entries.h"

#include <algorithm>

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

// The standing correction of a setting (a free slot for null), null when there is none.
FileCorrection* FindCorrection(int32_t ConfigState::*setting)
{
    for (FileCorrection& correction : ConfigOnDisk.Corrections)
        if (correction.setting == setting)
            return &correction;
    return nullptr;
}

// The rule of a correction: a value past the last one the setting may take is that last one.
int32_t Corrected(int32_t value, int32_t last)
{
    return std::min(value, last);
}

// Another program's write of a setting that stands corrected and still holds its correction:
// a changed file's value is on disk, and the setting takes it corrected by the same rule, the
// correction forgotten when that value needs none; an unchanged one keeps the correction. Done
// before TakeNumbers, which then finds the file's value on disk and the setting as it should be.
void TakeCorrected(FileCorrection& correction, const ConfigState& now)
{
    int32_t& mine = Config.*correction.setting;
    int32_t& before = ConfigOnDisk.*correction.setting;
    const int32_t file = now.*correction.setting;
    if (mine != correction.last || file == before)
        return;
    before = file;
    mine = Corrected(file, correction.last);
    if (file <= correction.last)
        correction = FileCorrection{};
}

} // namespace

void TakeInOthersEntries(const ConfigState& now)
{
    for (FileCorrection& correction : ConfigOnDisk.Corrections)
        if (correction.setting)
            TakeCorrected(correction, now);
    TakeNumbers(now);
    TakeBindings(now);
}

void CorrectFileSetting(int32_t ConfigState::*setting, int32_t last)
{
    FileCorrection* standing = FindCorrection(setting);
    const int32_t mine = Config.*setting;
    const bool filesValue = mine == ConfigOnDisk.*setting || (standing && mine == standing->last);
    Config.*setting = last;
    if (!filesValue) {
        // The player's value, corrected, stays the player's: no correction of the file's stands.
        if (standing)
            *standing = FileCorrection{};
        return;
    }
    if (!standing)
        standing = FindCorrection(nullptr);
    // With every slot taken (more settings corrected than any dialog does), the correction is
    // saved as if the player had made it.
    if (standing)
        *standing = FileCorrection{setting, last};
}
