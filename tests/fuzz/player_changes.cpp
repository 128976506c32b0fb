#include "tests/fuzz/player_changes.h"

#include "config/config.h"

namespace {

// The controls the player can change, each writing Config as its dialog does.
enum ChangeKind : uint8_t {
    Fullscreen,     // Music, Sound and Video: the full-screen box
    Resolution,     // its resolution list: width and height together
    Renderer,       // its renderer list
    SoundOnOff,     // its sound box
    MusicDevice,    // its music box and list (-1 off, else a device row)
    Voices,         // its voice list
    SampleBits,     // its 8- and 16-bit buttons
    SampleRate,     // its rate list
    Controller,     // Input Devices: the controller list
    Aiming,         // Advanced Mouse: the aiming buttons
    AnalogAxis,     // its analog lists (row 0: none)
    AxisScale,      // its scale track bars, -4.0 to 4.0 in tenths
    Key,            // Select Key: a key or none for a function's primary or secondary slot
    MouseButton,    // Select Function: a function or none for a button's click or double click
    MouseDirection, // Select Function: a function or none for a direction of mouse movement
    ChangeKinds
};

// The music devices the tool is taken to list.
constexpr int MusicDevices = 3;
// The track bar's positions and the scale of one tenth's step, as the Advanced Mouse dialog has them.
constexpr int ScalePositions = 81;
constexpr int32_t ScaleOne = 65536;

// A key row or none ("").
const char* KeyOrNone(uint8_t pick)
{
    const int row = pick % (KeyNameCount + 1);
    return row == KeyNameCount ? "" : KeyNames[row];
}

// A function row or none ("").
const char* FunctionOrNone(uint8_t pick)
{
    const int row = pick % (GameFunctionCount + 1);
    return row == GameFunctionCount ? "" : GameFunctionNames[row];
}

// The Select Key dialog's store: the console takes a primary key only.
void SetKey(uint8_t slot, uint8_t key)
{
    const int function = slot % GameFunctionCount;
    KeyAssignment& keys = Config.KeyAssignments[function];
    if (function == ShowConsoleFunction || slot / GameFunctionCount % 2 == 0) {
        keys.primary = KeyOrNone(key);
    } else {
        keys.secondary = KeyOrNone(key);
    }
}

// The Select Function dialog's store for a button: buttons 0 to 3 have a double-click slot.
void SetMouseButton(uint8_t slot, uint8_t function)
{
    const int button = slot % MouseButtonCount;
    MouseButtonAssignment& assignment = Config.MouseButtonAssignments[button];
    if (button < ClickableMouseButtonCount && slot / MouseButtonCount % 2 == 1) {
        assignment.clicked = FunctionOrNone(function);
    } else {
        assignment.single = FunctionOrNone(function);
    }
}

}  // namespace

std::vector<PlayerChange> ReadPlayerChanges(FuzzInput& in)
{
    std::vector<PlayerChange> changes(static_cast<size_t>(Choose(in, 13)));
    for (PlayerChange& change : changes) {
        const uint8_t kind = NextByte(in);
        change = PlayerChange{static_cast<uint8_t>(kind % ChangeKinds), NextByte(in), NextByte(in), kind >= 208};
    }
    return changes;
}

void MakePlayerChange(const PlayerChange& change)
{
    const ConfigState before = Config;
    const uint8_t value = change.first;
    switch (change.kind) {
    case Fullscreen: Config.ScreenMode = value % 2; break;
    case Resolution: {
        const ScreenResolution& resolution = ScreenResolutions[value % ScreenResolutionCount];
        Config.ScreenWidth = resolution.width;
        Config.ScreenHeight = resolution.height;
        break;
    }
    case Renderer: Config.Renderer = RendererIds[value % RendererCount]; break;
    case SoundOnOff: Config.FXDevice = value % 2 == 0 ? 0 : -1; break;
    case MusicDevice: Config.MusicDevice = value % (MusicDevices + 1) - 1; break;
    case Voices: Config.NumVoices = VoiceCounts[value % VoiceCountCount]; break;
    case SampleBits: Config.NumBits = value % 2 == 0 ? 8 : 16; break;
    case SampleRate: Config.MixRate = MixRates[value % MixRateCount]; break;
    case Controller: Config.ControllerType = value % ControllerTypeCount; break;
    case Aiming: Config.MouseAiming = value % 2; break;
    case AnalogAxis: Config.MouseAnalogAxes[value % MouseAxisCount] = change.second % (AnalogAxisCount + 1) - 1; break;
    case AxisScale:
        Config.MouseAnalogScale[value % MouseAxisCount] = (change.second % ScalePositions - 40) * ScaleOne / 10;
        break;
    case Key: SetKey(value, change.second); break;
    case MouseButton: SetMouseButton(value, change.second); break;
    case MouseDirection: Config.MouseDigitalAxes[value % MouseDirectionCount] = FunctionOrNone(change.second); break;
    default: break;
    }
    if (change.setBack) {
        Config = before;
    }
    Config.ConfigChanged = 1;
}

EntryName EntryOfChange(const PlayerChange& change)
{
    const uint8_t value = change.first;
    const std::string controls = "Controls";
    switch (change.kind) {
    case Fullscreen: return {"Screen Setup", "ScreenMode"};
    case Resolution: return {"Screen Setup", change.second % 2 == 0 ? "ScreenWidth" : "ScreenHeight"};
    case Renderer: return {"Screen Setup", "Renderer"};
    case SoundOnOff: return {"Sound Setup", "FXDevice"};
    case MusicDevice: return {"Sound Setup", "MusicDevice"};
    case Voices: return {"Sound Setup", "NumVoices"};
    case SampleBits: return {"Sound Setup", "NumBits"};
    case SampleRate: return {"Sound Setup", "MixRate"};
    case Controller: return {controls, "ControllerType"};
    case Aiming: return {controls, "MouseAiming"};
    case AnalogAxis: return {controls, "MouseAnalogAxes" + std::to_string(value % MouseAxisCount)};
    case AxisScale: return {controls, "MouseAnalogScale" + std::to_string(value % MouseAxisCount)};
    case Key: return {"KeyDefinitions", GameFunctionNames[value % GameFunctionCount]};
    case MouseButton: {
        const int button = value % MouseButtonCount;
        const bool clicked = button < ClickableMouseButtonCount && value / MouseButtonCount % 2 == 1;
        return {controls, (clicked ? "MouseButtonClicked" : "MouseButton") + std::to_string(button)};
    }
    default: {
        const int direction = value % MouseDirectionCount;
        return {controls, "MouseDigitalAxes" + std::to_string(direction / 2) + "_" + std::to_string(direction % 2)};
    }
    }
}
