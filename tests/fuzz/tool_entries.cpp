#include "tests/fuzz/tool_entries.h"

#include <cstring>

#include "config/config_entries.h"
#include "settings/file_text.h"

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

// The number entries of a setup section.
std::vector<std::string> SetupNumberNames(const char* section)
{
    std::vector<std::string> names;
    for (const NumberEntry& entry : SetupNumbers) {
        if (std::strcmp(entry.section, section) == 0) names.emplace_back(entry.name);
    }
    return names;
}

// A binding as the lookups see it: its letters folded.
std::string Folded(const char* text)
{
    std::string folded = text != nullptr ? text : "<null>";
    for (char& byte : folded) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    return folded;
}

// The names of ToolValues, made once: the setup numbers, the Controls entries, the functions.
std::vector<std::string> MakeToolValueNames()
{
    std::vector<std::string> names;
    for (const NumberEntry& entry : SetupNumbers) names.push_back(std::string(entry.section) + "/" + entry.name);
    for (const std::string& name : OwnedControlNames()) names.push_back(std::string(ControlsSection) + "/" + name);
    for (const char* function : GameFunctionNames) names.push_back(std::string(KeySection) + "/" + function);
    return names;
}

}  // namespace

bool IsOwnedEntry(const char* section, const char* entry)
{
    for (const NumberEntry& number : SetupNumbers) {
        if (IniNamesEqual(section, number.section) && IniNamesEqual(entry, number.name)) return true;
    }
    if (IniNamesEqual(section, ControlsSection)) return IsOwnedControl(entry);
    return IniNamesEqual(section, KeySection) && FindGameFunction(entry) >= 0;
}

const std::vector<std::string>& OwnedEntriesOf(const std::string& section)
{
    static const std::vector<std::string> screen = SetupNumberNames(ScreenSection);
    static const std::vector<std::string> sound = SetupNumberNames(SoundSection);
    static const std::vector<std::string> controls = OwnedControlNames();
    static const std::vector<std::string> keys(std::begin(GameFunctionNames), std::end(GameFunctionNames));
    static const std::vector<std::string> none;
    const char* name = section.c_str();
    if (IniNamesEqual(name, ScreenSection)) return screen;
    if (IniNamesEqual(name, SoundSection)) return sound;
    if (IniNamesEqual(name, ControlsSection)) return controls;
    if (IniNamesEqual(name, KeySection)) return keys;
    return none;
}

std::vector<std::string> ToolValues(const ConfigState& state)
{
    std::vector<std::string> values;
    for (const NumberEntry& entry : SetupNumbers) values.push_back(std::to_string(state.*entry.setting));
    values.push_back(std::to_string(state.ControllerType));
    values.push_back(std::to_string(state.MouseAiming));
    for (int button = 0; button < MouseButtonCount; ++button) {
        values.push_back(Folded(state.MouseButtonAssignments[button].single));
        if (button < ClickableMouseButtonCount) values.push_back(Folded(state.MouseButtonAssignments[button].clicked));
    }
    for (int axis = 0; axis < MouseAxisCount; ++axis) {
        values.push_back(std::to_string(state.MouseAnalogAxes[axis]));
        values.push_back(std::to_string(state.MouseAnalogScale[axis]));
    }
    for (const char* direction : state.MouseDigitalAxes) values.push_back(Folded(direction));
    for (int function = 0; function < GameFunctionCount; ++function) {
        const KeyAssignment& keys = state.KeyAssignments[function];
        values.push_back(function == ShowConsoleFunction ? Folded(keys.primary)
                                                         : Folded(keys.primary) + " | " + Folded(keys.secondary));
    }
    return values;
}

const std::vector<std::string>& ToolValueNames()
{
    static const std::vector<std::string> names = MakeToolValueNames();
    return names;
}

const ConfigState& BuiltInState()
{
    static const ConfigState builtIn = BuiltInConfig();
    return builtIn;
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
