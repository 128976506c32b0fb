// The run of setup.exe from start to end.
#include "app/app.h"

#include <commctrl.h>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

int SetupMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InitCommonControls();
    Config.AppInstance = instance;
    SetDefaultBindings();
    LoadConfig();
    RunDialog(IDD_MAIN, nullptr, MainDialogProc);   // every save happens in here
    if (Config.ConfigHandle >= 0) {
        IniFree(Config.ConfigHandle);
        Config.ConfigHandle = -1;
    }
    if (!Config.LaunchGame)
        return 0;
    return StartGame();
}
