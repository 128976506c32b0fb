// Libraries of the system loaded by their full path in the system folder, so that a file of the
// same name in the program's folder, the current folder or along the path is never loaded.
#pragma once

#include <windows.h>

// Loads the library of that name (e.g. L"winmm.dll") from the system folder; null when it is
// not there or cannot be loaded. The library stays loaded for the rest of the run.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The function of that name in module as a pointer of type Function; null when it lacks it.
template <typename Function>
Function LibraryFunction(HMODULE module, const char* name)
{
    // Through the generic function pointer type, which any function pointer converts to and back.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
