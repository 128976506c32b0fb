// Start-up of the windowed program: libraries from the system folder only, then the run, whose
// result becomes the process's exit code.
#include "app/app.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "settings/settings.h"

// Room for standard output between two flushes: the parser's line messages for a file of many
// malformed lines then go out in a few large writes rather than one each, which a console or a
// file under Wine makes slow.
constexpr size_t OutputBufferSize = 64 * 1024;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState)
{
    KeepLibrarySearchInSystemFolder();
    static char outputBuffer[OutputBufferSize];
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof(outputBuffer));
    FatalErrorReporter = ShowFatalError;
    return SetupMain(instance, previousInstance, commandLine, showState);
}
