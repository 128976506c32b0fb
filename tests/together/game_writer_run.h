// The stand-in game that writes zorbax.cfg during a trial (tests/fixtures/game_writer.cpp), run
// as a process of its own and kept in step with the trial through named events.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// The game writer's exit codes of a finished write: renamed while a save of the tool had its new
// file finished (and so its last look at zorbax.cfg under way or done) and not yet in place, or
// otherwise.
inline constexpr DWORD GameRenamedBetweenLookAndRename = 6;
inline constexpr DWORD GameWrote = 0;

// The named events by which a trial and the game writer keep step.
struct GameEvents {
    std::string base;
    HANDLE ready, go, written, rename;
};

// The events of a trial, under a name no other trial or run uses.
GameEvents MakeEvents(int trial);
// Closes the trial's events.
void CloseEvents(const GameEvents& events);
// Starts the game writer in the folder, writing the file newText in place or by a rename
// ("in-place" or "rename") over writeMs; null handles when it did not start.
PROCESS_INFORMATION StartGameWriter(const std::filesystem::path& folder, const char* way,
                                    const std::filesystem::path& newText, DWORD writeMs, const GameEvents& events);
// True when the event is set within the time a window may take.
bool Told(HANDLE event);
