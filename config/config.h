// The configuration model: every setting and binding that the tool edits, the constant tables
// that give them their vocabulary, the lookups from names read in the file to table entries,
// and the mapping between the state and "zorbax.cfg". Portable: no platform headers.
//
// Bindings are pointers to the tables' own constant texts and never own text; "" means that
// nothing is bound. A key slot holds a KeyNames text, a built-in DefaultKeyTable text or "".
#pragma once

#include <cstdint>

#include "settings/settings.h"

inline constexpr const char* ConfigFileName = "zorbax.cfg";

inline constexpr int GameFunctionCount = 53;
inline constexpr int KeyNameCount = 101;
inline constexpr int MouseButtonCount = 6;
inline constexpr int ClickableMouseButtonCount = 4;   // buttons 0-3 have a double-click binding
inline constexpr int MouseAxisCount = 2;
inline constexpr int MouseDirectionCount = 4;
inline constexpr int AnalogAxisCount = 3;
inline constexpr int RendererCount = 3;
inline constexpr int ControllerTypeCount = 3;
inline constexpr int VoiceCountCount = 8;
inline constexpr int MixRateCount = 7;
inline constexpr int ScreenResolutionCount = 11;
inline constexpr int ShowConsoleFunction = 52;         // the one function with a single key

struct KeyAssignment         { const char* primary; const char* secondary; };
struct MouseButtonAssignment { const char* single; const char* clicked; };
struct DefaultKeyRow         { const char* function; const char* primary; const char* secondary; };
struct ScreenResolution      { int32_t width; int32_t height; };

extern const char* const GameFunctionNames[GameFunctionCount];
extern const char* const KeyNames[KeyNameCount];
extern const DefaultKeyRow DefaultKeyTable[GameFunctionCount];
extern const char* const MouseButtonNames[MouseButtonCount];
extern const char* const DefaultMouseButtons[MouseButtonCount];
extern const char* const DefaultMouseButtonsClicked[MouseButtonCount];
extern const char* const AnalogAxisNames[AnalogAxisCount];
extern const char* const DefaultMouseAnalogAxes[MouseAxisCount];
extern const char* const DefaultMouseDigitalAxes[MouseDirectionCount];
extern const char* const RendererNames[RendererCount];
extern const uint8_t RendererIds[RendererCount];
extern const char* const ControllerTypeNames[ControllerTypeCount];
extern const int32_t VoiceCounts[VoiceCountCount];
extern const int32_t MixRates[MixRateCount];
extern const ScreenResolution ScreenResolutions[ScreenResolutionCount];

struct ConfigState;

// A setting's value from the file that a dialog corrected as it opened (a value past the last one
// the dialog can show became that last one) while the player had left the setting alone. It is
// neither the player's change nor the file's value: ConfigOnDisk keeps the file's own value, and
// a save writes the file's value of the moment, corrected by the same rule.
struct FileCorrection {
    int32_t ConfigState::*setting = nullptr;   // null: the slot is free
    int32_t last = 0;                          // the last value it may take, which it was given
};
// More than the settings any dialog corrects (only the music device so far).
inline constexpr int FileCorrectionCount = 4;

// Everything the tool edits, and the run state. The initialisers are the values at program
// start, so `Config = ConfigState{}` returns the whole state to the start of a run (bindings
// are not set until SetDefaultBindings).
struct ConfigState {
    int32_t ScreenMode = 1;
    int32_t ScreenWidth = 640;
    int32_t ScreenHeight = 480;
    int32_t Renderer = 0;
    int32_t FXDevice = 0;
    int32_t MusicDevice = 0;
    int32_t NumVoices = 8;
    int32_t NumBits = 8;
    int32_t NumChannels = 2;
    int32_t MixRate = 22050;
    int32_t ControllerType = 1;
    int32_t MouseAiming = 0;
    int32_t MouseAnalogScale[MouseAxisCount] = {65536, 65536};
    int32_t MouseAnalogAxes[MouseAxisCount] = {0, 2};

    KeyAssignment KeyAssignments[GameFunctionCount] = {};
    MouseButtonAssignment MouseButtonAssignments[MouseButtonCount] = {};
    const char* MouseDigitalAxes[MouseDirectionCount] = {};

    uint8_t ConfigChanged = 0;
    uint8_t LaunchGame = 0;
    IniHandle ConfigHandle = -1;
    void* AppInstance = nullptr;

    // The corrections that stand, kept in ConfigOnDisk only (Config's stay free), so that a
    // save's or a load's `ConfigOnDisk = Config` forgets them with the rest of the old file.
    FileCorrection Corrections[FileCorrectionCount] = {};
};

extern ConfigState Config;

// Selection states handed to the Select Key and Select Function dialogs by their callers.
inline constexpr uint32_t MouseTargetButton = 0;
inline constexpr uint32_t MouseTargetDigitalAxis = 0x80000000u;
extern int32_t SelectedFunction;     // function row being bound, 0-52
extern int32_t SelectingSecondary;   // 0: primary key, 1: secondary key
extern uint32_t MouseTargetKind;     // MouseTargetButton or MouseTargetDigitalAxis
extern int32_t MouseTargetIndex;     // button 0-5, or direction 0-3
extern int32_t MouseTargetClicked;   // 1: the double-click slot of a button

// Index 0-52 of the game function with that name (letter case ignored), -1 when none.
int32_t FindGameFunction(const char* name);
// The KeyNames text equal to name (letter case ignored), "" when none.
const char* FindKeyName(const char* name);
// Index 0-2 of the analog axis function with that name, -1 when none.
int32_t FindAnalogAxis(const char* name);

// Puts the built-in key, mouse-button and mouse-axis bindings into Config. Must run before
// anything reads a binding (the bindings are null until then).
void SetDefaultBindings();
// The state at the start of a run with the built-in bindings in place: what a load reads the
// file's entries over.
ConfigState BuiltInConfig();
// Reads "zorbax.cfg" from the current folder into Config, applying each entry's default and
// range rule, and keeps the loaded store under ConfigHandle. Nothing happens when no file is
// there; a file that is there but cannot be opened or read (also one that another program keeps
// writing for longer than about a second) ends the process through FatalError (exit code 1), so
// that it is never replaced by the defaults. Text values longer than 63 bytes are cut to 63.
// Leaves ConfigChanged alone. ConfigOnDisk gets the state as loaded.
void LoadConfig();
// Writes Config into the store (creating it with the game's first-save extras when none was
// loaded) and the store to "zorbax.cfg": 0 written, -1 not (also when no store slot is free;
// IniSaveError tells why). When another program has written the file since the tool last read or
// wrote it, the file is loaded again first (read only while no program writes it), so that every
// section and entry the tool does not own is saved as the file has it now, and the tool's
// entries that the player left alone take the file's values (TakeInOthersEntries). Should the file
// change again before the new one takes its place, all of this is done anew, a few times at most;
// then the file counts as in use. A file that is there but cannot be read is not replaced.
int SaveConfig();

// What tells the player's changes from another program's: the tool's entries as zorbax.cfg held
// them when the tool last read or wrote it, and, for the entries the player left alone, as it
// held them when a save last took in another program's write. An entry the player changed keeps
// the value it was changed from until a save writes it. Set by LoadConfig and by every save,
// which also forget the corrections that stood (Corrections).
extern ConfigState ConfigOnDisk;
// Reads the tool's entries of the store into state, with the defaults and rules of a load;
// bindings whose entries are missing keep what state had.
void ReadConfigEntries(IniHandle handle, ConfigState& state);
// Takes in the tool's entries as another program left them in the file (`now`, read as a fresh
// start reads the file, over BuiltInConfig(), so that an entry the other program removed counts
// as the built-in value a start would show): each entry that the player left as it was on disk
// gets the file's value, and ConfigOnDisk too; each entry the player changed keeps the player's,
// and ConfigOnDisk the value the player changed it from, so that a later write of the other
// program's never takes it, also one after a write that happened to give the player's value.
// A setting that stands corrected, and still holds its correction, takes the file's value only
// when the other program changed it, corrected by the same rule (past the last is the last); the
// correction is forgotten once that value needs none. A write that leaves it alone keeps it.
void TakeInOthersEntries(const ConfigState& now);
// Corrects a setting whose value the dialogs cannot show (a music device past the last one) to
// last, the last value it may take. While the player has left the setting alone (or it holds an
// earlier correction), this is no change of the player's and the file's value stays what it is
// on disk: the correction stands (ConfigOnDisk.Corrections), so that a save writes the file's
// value of that moment corrected the same way: the correction while the file keeps its value,
// another program's later value where one was written. A value the player set is corrected and
// stays the player's.
void CorrectFileSetting(int32_t ConfigState::*setting, int32_t last);
