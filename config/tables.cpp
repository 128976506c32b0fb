// The constant tables: game functions, key names, built-in bindings and the values the
// dialogs offer. Bindings point straight at these texts.
#include "config/config.h"

// One name per game function, indexed like KeyAssignments. WriteKeyDefinitions uses each name as
// the entry name in the key section. The first column of DefaultKeyTable repeats these names row
// for row, because SetDefaultKeys copies by function index and does not look up names.
const char* const GameFunctionNames[GameFunctionCount] = {
    "Move_Forward", "Move_Backward", "Turn_Left", "Turn_Right", "Strafe",
    "Fire", "Open", "Run", "AutoRun", "Jump",
    "Crouch", "Look_Up", "Look_Cown", "Look_Left", "Look_Right",
    "Strafe_Left", "Strafe_Right", "Aim_Up", "Aim_Cown", "Weapon_1",
    "Weapon_2", "Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6",
    "Weapon_7", "Weapon_8", "Weapon_9", "Weapon_10", "Inventory",
    "Inventory_Left", "Inventory_Right", "Holo_Cure", "Jetpack", "NightVision",
    "MedKit", "TurnAround", "SendMessage", "Map", "Shrink_Screen",
    "Enlarge_Screen", "Center_View", "Holster_Weapon", "Show_Opponents_Weapon", "Map_Follow_Mode",
    "See_Coop_View", "Mouse_Aiming", "Toggle_Crosshair", "Steroids", "Quick_Kick",
    "Next_Weapon", "Previous_Weapon", "Show_Console",
};

// The key names that key bindings are matched against. DefaultKeyTable's comment relies on the
// lookups folding case, so "KPad6" finds the "Kpad6" row.
const char* const KeyNames[KeyNameCount] = {
    "Escape", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "0", "-", "=", "BakSpc", "Tab", "Q", "W", "E", "R", "T",
    "Y", "U", "I", "O", "P", "[", "]", "Enter", "LCtrl", "A",
    "S", "D", "F", "G", "H", "J", "K", "L", ";", "'",
    "`", "LShift", "\\", "Z", "X", "C", "V", "B", "N", "M",
    ",", ".", "/", "RShift", "Kpad*", "LAlt", "Space", "CapLck", "F1", "F2",
    "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NumLck", "ScrLck",
    "Kpad7", "Kpad8", "Kpad9", "Kpad-", "Kpad4", "Kpad5", "Kpad6", "Kpad+", "Kpad1", "Kpad2",
    "Kpad3", "Kpad0", "Kpad.", "F11", "F12", "KpdEnt", "RCtrl", "Kpad/", "RAlt", "PrtScn",
    "Pause", "Home", "Up", "PgUp", "Left", "Right", "End", "Cown", "PgDn", "Insert", "Delete",
};

// The built-in keys. "KPad5", "KPad6" and "KPad7" keep their capital P: a first save writes
// them so, and the case-folding lookups still find their KeyNames rows.
const DefaultKeyRow DefaultKeyTable[GameFunctionCount] = {
    {"Move_Forward", "Up", "Kpad8"},
    {"Move_Backward", "Cown", "Kpad2"},
    {"Turn_Left", "Left", "Kpad4"},
    {"Turn_Right", "Right", "KPad6"},
    {"Strafe", "LAlt", "RAlt"},
    {"Fire", "LCtrl", "RCtrl"},
    {"Open", "Space", ""},
    {"Run", "LShift", "RShift"},
    {"AutoRun", "CapLck", ""},
    {"Jump", "A", "/"},
    {"Crouch", "Z", ""},
    {"Look_Up", "PgUp", "Kpad9"},
    {"Look_Cown", "PgDn", "Kpad3"},
    {"Look_Left", "Insert", "Kpad0"},
    {"Look_Right", "Delete", "Kpad."},
    {"Strafe_Left", ",", ""},
    {"Strafe_Right", ".", ""},
    {"Aim_Up", "Home", "KPad7"},
    {"Aim_Cown", "End", "Kpad1"},
    {"Weapon_1", "1", ""},
    {"Weapon_2", "2", ""},
    {"Weapon_3", "3", ""},
    {"Weapon_4", "4", ""},
    {"Weapon_5", "5", ""},
    {"Weapon_6", "6", ""},
    {"Weapon_7", "7", ""},
    {"Weapon_8", "8", ""},
    {"Weapon_9", "9", ""},
    {"Weapon_10", "0", ""},
    {"Inventory", "Enter", "KpdEnt"},
    {"Inventory_Left", "[", ""},
    {"Inventory_Right", "]", ""},
    {"Holo_Cure", "H", ""},
    {"Jetpack", "J", ""},
    {"NightVision", "N", ""},
    {"MedKit", "M", ""},
    {"TurnAround", "BakSpc", ""},
    {"SendMessage", "T", ""},
    {"Map", "Tab", ""},
    {"Shrink_Screen", "-", "Kpad-"},
    {"Enlarge_Screen", "=", "Kpad+"},
    {"Center_View", "KPad5", ""},
    {"Holster_Weapon", "ScrLck", ""},
    {"Show_Opponents_Weapon", "W", ""},
    {"Map_Follow_Mode", "F", ""},
    {"See_Coop_View", "K", ""},
    {"Mouse_Aiming", "U", ""},
    {"Toggle_Crosshair", "I", ""},
    {"Steroids", "R", ""},
    {"Quick_Kick", "`", ""},
    {"Next_Weapon", "'", ""},
    {"Previous_Weapon", ";", ""},
    {"Show_Console", "NumLck", ""},
};

// One row per mouse button, MouseButtonCount in all, in the button order that the two default
// tables below share.
const char* const MouseButtonNames[MouseButtonCount] = {
    "Left", "Right", "Middle", "Thumb", "WheelDn", "WheelUp",
};
// Built-in single-click bindings. Each is a GameFunctionNames text, and "" means unbound.
// SetDefaultMouseButtons stores the pointer, not a copy.
const char* const DefaultMouseButtons[MouseButtonCount] = {
    "Fire", "Strafe", "Move_Forward", "", "", "",
};
// Built-in double-click bindings. WriteMouseButtons writes only the rows below
// ClickableMouseButtonCount, so any later row never reaches the file.
const char* const DefaultMouseButtonsClicked[MouseButtonCount] = {
    "", "Open", "", "", "", "",
};

// MouseAnalogAxes holds a row of this table, with -1 for none. AnalogAxisText turns -1 into "",
// and the Advanced Mouse dialog shows row r at list row r + 1. For example, "analog_moving" is row
// 2 and list row 3.
const char* const AnalogAxisNames[AnalogAxisCount] = {
    "analog_turning", "analog_strafing", "analog_moving",
};
// These are given by name, and FindAnalogAxis turns them into rows. The X axis gets
// "analog_turning" (row 0) and the Y axis gets "analog_moving" (row 2).
const char* const DefaultMouseAnalogAxes[MouseAxisCount] = {"analog_turning", "analog_moving"};
// The directions are left, right, up and down, in the dialog's order. All four are empty, so no
// movement direction is bound.
const char* const DefaultMouseDigitalAxes[MouseDirectionCount] = {"", "", "", ""};

const char* const RendererNames[RendererCount] = {"Classic", "Software Facetry", "OpenGL Facetry"};
// Parallel to RendererNames: list row 1, "Software Facetry", stands for id 2.
const uint8_t RendererIds[RendererCount] = {0, 2, 3};   // no renderer has number 1

const char* const ControllerTypeNames[ControllerTypeCount] = {
    "Keyboard only", "Keyboard and Mouse", "Keyboard and Joystick",
};

// Offered values, each in ascending order: the Music, Sound and Video dialog relies on it.
const int32_t VoiceCounts[VoiceCountCount] = {1, 2, 4, 8, 12, 16, 24, 32};
// The rates in Hz, ascending as required above.
const int32_t MixRates[MixRateCount] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
// Width and height pairs, ascending by width and then by height where widths tie, such as 320x200
// before 320x240.
const ScreenResolution ScreenResolutions[ScreenResolutionCount] = {
    {320, 200}, {320, 240}, {400, 300}, {512, 384}, {640, 400}, {640, 480},
    {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024},
};
