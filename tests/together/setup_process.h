// setup.exe run as its own process in a game folder, and what a player does in its windows:
// buttons clicked, rows of lists chosen, message boxes read and answered.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "dialogs/resource.h"

inline constexpr const char* MainCaption = "Zorbax Configuration";
inline constexpr const char* SoundVideoCaption = "Music, Sound and Video";
inline constexpr const char* SaveCaption = "Save Configuration Changes";
inline constexpr const char* SavedText = "Configuration saved.";
inline constexpr const char* SaveFailedText = "Failed writing zorbax.cfg. Your changes have not been saved.";

// How long a window may take to show on a busy machine.
inline constexpr DWORD WindowWaitMs = 30000;

// A running setup.exe.
struct SetupRun {
    PROCESS_INFORMATION process;  // null handles when it did not start
    HWND main;                    // its main dialog; null when it never showed
};

// Starts setup.exe with the folder as its current folder, without waiting for its main dialog.
SetupRun LaunchSetup(const std::filesystem::path& folder);
// Starts setup.exe with the folder as its current folder and waits for its main dialog.
SetupRun StartSetup(const std::filesystem::path& folder);
// The process's window with that caption once the player can act in it; null when it never is.
HWND WaitForWindow(const SetupRun& run, const char* caption);
// Posts a click to a button of a dialog, as the player's click reaches it.
void ClickButton(HWND dialog, int button);
// Chooses a row of a drop-down list: the selection, then the notice the list sends its dialog.
void ChooseRow(HWND dialog, int list, int row);

// A player's change in the Music, Sound and Video dialog: a box ticked or unticked, and the
// [Sound Setup] entry it sets.
struct SoundChange {
    const char* what;
    int button;
    const char* name;
    const char* value;
};
// The changes of two copies whose saves meet: A turns sound effects off, B picks 8-bit samples
// (the trials' file has them on and 16-bit).
inline constexpr SoundChange MeetingChanges[2] = {
    {"A's sound off", IDC_SOUND_ENABLED, "FXDevice", "-1"},
    {"B's 8-bit samples", IDC_8BIT, "NumBits", "8"},
};
// Makes the change in the copy's dialog and closes it; false when the dialog did not come.
bool MakeSoundChange(const SetupRun& run, const SoundChange& change);

// A message box as the player saw it.
struct BoxAnswer {
    bool found;
    std::string text;
};
// Reads the box's message and clicks the button.
std::string AnswerBox(HWND box, int button);
// Waits for the process's box with that caption, reads it and clicks the button.
BoxAnswer AnswerBoxOf(const SetupRun& run, const char* caption, int button);
// The failure box's text for a save that found the file in use.
std::string InUseText();

// Clicks Exit, answers No when asked to save, and waits for the end; the exit code (STILL_ACTIVE
// when it had to be ended). The handles are closed.
DWORD ExitSetup(SetupRun& run);
// Ends the process at once and waits until it is gone; the handles are closed.
void KillSetup(SetupRun& run);
