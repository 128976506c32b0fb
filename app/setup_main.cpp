// The run of setup.exe from start to end.
#include "app/app.h"

#include <commctrl.h>

#include <cstdio>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

int SetupMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InitCommonControls();
    Config.AppInstance = instance;
    SetDefaultBindings();
    LoadConfig();
    std::fflush(stdout);   // the parser's line messages, written at once (see WinMain)
    RunDialog(IDD_MAIN, nullptr, MainDialogProc);   // every save happens in here
    if (Config.ConfigHandle >= 0) {
        IniFree(Config.ConfigHandle);
        Config.ConfigHandle = -1;
    }
    std::fflush(stdout);   // anything a save printed, before the game starts
    if (!Config.LaunchGame)
        return 0;
    return StartGame();
}
