// Start-up of the windowed program: libraries from the system folder only, then the run, whose
// result becomes the process's exit code.
#include "app/app.h"

#include "settings/settings.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState)
{
    KeepLibrarySearchInSystemFolder();
    FatalErrorReporter = ShowFatalError;
    return SetupMain(instance, previousInstance, commandLine, showState);
}
