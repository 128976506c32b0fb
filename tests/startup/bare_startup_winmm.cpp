// The bare program's start with the multimedia library imported, as setup.exe once had it: the
// system loads the library before the program starts, though the function is never called.
#include "tests/startup/bare_startup.h"

#include <windows.h>
#include <mmsystem.h>

// Kept as data so that the import stays in the program.
UINT(WINAPI* volatile ImportedFunction)() = midiOutGetNumDevs;

void BareStartup() {}
