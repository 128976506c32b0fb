// Start-up of the windowed program: the run's result becomes the process's exit code.
#include "app/app.h"

#include "settings/settings.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState)
{
    FatalErrorReporter = ShowFatalError;
    return SetupMain(instance, previousInstance, commandLine, showState);
}
