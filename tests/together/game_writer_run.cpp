// The game writer as the trials run it; see game_writer_run.h.
#include "tests/together/game_writer_run.h"

#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

// A manual-reset event named base.step, not set.
HANDLE MakeEvent(const std::string& base, const char* step)
{
    // Manual reset keeps the event set once SetEvent is called, so a wait that starts later still
    // sees it. If the name already exists, CreateEventA opens that event.
    return CreateEventA(nullptr, TRUE, FALSE, (base + "." + step).c_str());
}

} // namespace

GameEvents MakeEvents(int trial)
{
    static int runs = 0;
    // The process id, a counter bumped on each call and the trial number together keep names apart
    // across test processes and across calls with the same trial.
    const std::string base = "zorbax-game-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs) +
                             "-" + std::to_string(trial);
    return GameEvents{base, MakeEvent(base, "ready"), MakeEvent(base, "go"), MakeEvent(base, "written"),
                      MakeEvent(base, "rename")};
}

void CloseEvents(const GameEvents& events)
{
    for (HANDLE event : {events.ready, events.go, events.written, events.rename}) CloseHandle(event);
}

PROCESS_INFORMATION StartGameWriter(const std::filesystem::path& folder, const char* way,
                                    const std::filesystem::path& newText, DWORD writeMs, const GameEvents& events)
{
    const std::string program = ZORBAX_GAME_WRITER;
    // Passes the way, the quoted path of the new text, the write time and the base the four events
    // are named from. The process starts with folder as its current directory.
    std::string commandLine = "\"" + program + "\" " + way + " \"" + newText.string() + "\" " +
                              std::to_string(writeMs) + " " + events.base;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.string().c_str(), &startup, &process)) {
        PrintFailure("starting " + program + " in " + folder.string());
        // A zeroed result lets callers test hProcess for null.
        return PROCESS_INFORMATION{};
    }
    return process;
}

bool Told(HANDLE event)
{
    // Returns false on a timeout as well as on a failed wait.
    return WaitForSingleObject(event, WindowWaitMs) == WAIT_OBJECT_0;
}
