// Where the libraries that are loaded on the program's behalf may come from.
#include "app/app.h"

#include "dialogs/system_library.h"

void KeepLibrarySearchInSystemFolder()
{
    // Looked up at run time: Windows Vista and a Windows 7 without its update lack it.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDirectories = LibraryFunction<SetDefaultDllDirectoriesFunction>(
        GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefaultDirectories != nullptr && setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Without it, at least the current folder is taken out of the search.
    SetDllDirectoryW(L"");
}
