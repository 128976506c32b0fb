// Starting the game after "Save and Run Zorbax".
#include "app/app.h"

int StartGame()
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // With an application name and no command line the game gets no arguments, and the name
    // is taken from the current folder only, never searched along the path.
    if (CreateProcessA("zorbax.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        // The game runs on its own; the tool neither waits for it nor keeps its handles.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 0;
    }
    MessageBoxA(nullptr, "Failed starting VORNIX.EXE.", "Failure starting game", MB_OK | MB_ICONERROR);
    return 1;
}
