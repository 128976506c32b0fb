// Loading a library of the system from the system folder by its full path.
#include "dialogs/system_library.h"

#include <cwchar>

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = std::wcslen(name);
    if (folderLength == 0 || folderLength + 1 + nameLength >= MAX_PATH) return nullptr;
    path[folderLength] = L'\\';
    std::wmemcpy(path + folderLength + 1, name, nameLength + 1);
    // With the altered search path, the libraries it needs in turn are also looked for in the
    // system folder first, even on systems that lack the newer LOAD_LIBRARY_SEARCH_* flags.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
