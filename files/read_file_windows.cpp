// The system calls of reading a file on Windows, through the wide calls with full paths (in the
// \\?\ form when long), so that a folder of any name and length is reached. A file is opened
// denying writers (a rename over it stays possible), so that a read never takes in a file that
// another program is half way through writing.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include "files/fatal.h"
#include "files/file_access.h"
#include "files/file_fault.h"
#include "files/read_file_system.h"
#include "files/wide_path.h"

namespace {

// The full wide path of an ANSI path (see wide_path.h), allocated with SafeMalloc; null when the
// system cannot make one.
wchar_t* FullPathFor(const char* path)
{
    wchar_t* wide = WidePath(path);
    if (wide == nullptr) {
        return nullptr;
    }
    wchar_t* full = FullWidePath(wide);
    SafeFree(wide);
    return full;
}

// Opens the full path for reading while denying writers (a rename over it stays possible), as a
// descriptor; -1 with the system's error set when that fails.
int OpenDenyingWriters(const wchar_t* full, int flags)
{
    HANDLE file = CreateFileW(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (descriptor < 0) {
        CloseHandle(file);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return descriptor;
}

}  // namespace

int OpenToRead(const char* path, int textMode, int* descriptor)
{
    *descriptor = -1;
    wchar_t* full = FullPathFor(path);
    if (full == nullptr) {
        return FailedReadError();
    }
    int error = PathRefused(full);
    if (error == 0) {
        *descriptor = OpenDenyingWriters(full, _O_RDONLY | (textMode != 0 ? _O_TEXT : _O_BINARY));
        error = *descriptor >= 0 ? 0 : FailedReadError();
    }
    SafeFree(full);
    return error;
}

FileFacts DescribeFile(int descriptor)
{
    struct _stati64 information;
    if (_fstati64(descriptor, &information) != 0) {
        return FileFacts{false, false, 0};
    }
    return FileFacts{true, (information.st_mode & _S_IFMT) == _S_IFREG, information.st_size};
}

ptrdiff_t ReadOnce(int descriptor, void* buffer, ptrdiff_t count)
{
    if (count > 0x7fffffff) {
        return -1;  // one read cannot take more on this system
    }
    return _read(descriptor, buffer, static_cast<unsigned int>(count));
}

void CloseDescriptor(int descriptor)
{
    _close(descriptor);
}

int FailedReadError()
{
    DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_OPEN_FAILED;
}

bool HoldMayPass(int error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

int NotThereError()
{
    return ERROR_FILE_NOT_FOUND;
}

int FolderError()
{
    return ERROR_ACCESS_DENIED;
}

bool SomethingIsAt(const char* path)
{
    // Opened for its attributes with a link followed, which no sharing mode refuses: a link to
    // nowhere is no file, as a load through it would find; anything that is there but cannot be
    // opened (no permission, say) is.
    wchar_t* full = FullPathFor(path);
    if (full == nullptr || PathRefused(full) != 0) {
        if (full != nullptr) SafeFree(full);
        return false;
    }
    HANDLE file = CreateFileW(full, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    SafeFree(full);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return !MeansNoFile(static_cast<int>(error));
}

bool MeansNoFile(int error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
