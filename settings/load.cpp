// Loading a settings file: read it whole, then parse it into a new store named by its path.
#include "settings/settings.h"

IniHandle IniLoad(const char* path)
{
    // The file is read before a slot is taken, so a missing file always ends the run.
    int descriptor = FileOpenForRead(path, 0);
    ptrdiff_t length = FileLength(descriptor);
    auto* buffer = static_cast<char*>(SafeMalloc(static_cast<size_t>(length)));
    FileReadExact(descriptor, buffer, length);
    FileClose(descriptor);
    IniHandle handle = IniCreate(path);
    if (handle >= 0) {
        IniParse(handle, buffer, length);
    }
    SafeFree(buffer);
    return handle;
}
