// File access of the loader: open read-only, take the length, read in one go, close. A file is
// read only while no other program writes it: on Windows it is opened denying writers, and a
// writer that holds it is waited out for about a second, so that a load never takes in a file
// that the game is half way through writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "files/wide_path.h"
#else
#include <cerrno>
#include <unistd.h>
#endif

#include "files/fatal.h"
#include "files/file_access.h"
#include "files/file_fault.h"
#include "files/hold_wait.h"

namespace {

// Open flags for reading in binary mode (bytes as stored) or text mode (line ends translated).
int ReadFlags(int textMode)
{
#ifdef _WIN32
    return _O_RDONLY | (textMode != 0 ? _O_TEXT : _O_BINARY);
#else
    (void)textMode;  // there is no line-end translation here
    return O_RDONLY;
#endif
}

// What fstat tells of an open file.
struct FileFacts {
    bool known;
    bool regular;
    long long size;
};

// Kind and length of the open file.
FileFacts DescribeFile(int descriptor)
{
#ifdef _WIN32
    struct _stati64 information;
    if (_fstati64(descriptor, &information) != 0) {
        return FileFacts{false, false, 0};
    }
    return FileFacts{true, (information.st_mode & _S_IFMT) == _S_IFREG, information.st_size};
#else
    struct stat information;
    if (fstat(descriptor, &information) != 0) {
        return FileFacts{false, false, 0};
    }
    return FileFacts{true, S_ISREG(information.st_mode), information.st_size};
#endif
}

// The error of a path where nothing is.
int NotThereError()
{
#ifdef _WIN32
    return ERROR_FILE_NOT_FOUND;
#else
    return ENOENT;
#endif
}

// The error of a folder where a file is wanted.
int FolderError()
{
#ifdef _WIN32
    return ERROR_ACCESS_DENIED;
#else
    return EISDIR;
#endif
}

#ifdef _WIN32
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
#endif

// The system's error of the last open that failed.
int OpenError = 0;

#ifdef _WIN32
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
#endif

// The error of the open that just failed, never 0.
int FailedOpenError()
{
#ifdef _WIN32
    DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_OPEN_FAILED;
#else
    return errno != 0 ? errno : EIO;
#endif
}

// True when another program holds the file for a moment (writing it), so that a later try may
// pass.
bool HoldMayPass(int error)
{
#ifdef _WIN32
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
#else
    return error == EBUSY;
#endif
}

// One try at opening the file at path with the system's call: the wide one on Windows, so that
// a folder of any name and length is reached; 0 or the system's error.
int TryOpenPath(const char* path, int flags, int* descriptor)
{
#ifdef _WIN32
    wchar_t* full = FullPathFor(path);
    if (full == nullptr) {
        return FailedOpenError();
    }
    int error = InjectedFault(FileStep::Read, full);
    *descriptor = error == 0 ? OpenDenyingWriters(full, flags) : -1;
    SafeFree(full);
    if (error != 0) {
        return error;
    }
#else
    if (int error = InjectedFault(FileStep::Read)) {
        return error;
    }
    *descriptor = open(path, flags | O_CLOEXEC);
#endif
    return *descriptor >= 0 ? 0 : FailedOpenError();
}

// Opens the file at path, waiting up to about a second while another program writes it; -1
// when it cannot be opened, with the reason in OpenError.
int OpenPath(const char* path, int flags)
{
    HoldWait wait{0};
    for (;;) {
        int descriptor = -1;
        OpenError = TryOpenPath(path, flags, &descriptor);
        if (OpenError == 0) {
            return descriptor;
        }
        if (!WaitOutHold(&wait, HoldMayPass(OpenError))) {
            return -1;
        }
    }
}

// Opens path read-only, or gives -1 (the reason in OpenError); a folder counts as a file that
// cannot be opened.
int OpenForReading(const char* path, int textMode)
{
    if (path == nullptr || path[0] == '\0') {
        OpenError = NotThereError();
        return -1;
    }
    int descriptor = OpenPath(path, ReadFlags(textMode));
    if (descriptor >= 0 && !DescribeFile(descriptor).regular) {
        close(descriptor);
        OpenError = FolderError();
        return -1;
    }
    return descriptor;
}

// One read of count bytes; the number of bytes that arrived, or -1.
ptrdiff_t ReadOnce(int descriptor, void* buffer, ptrdiff_t count)
{
#ifdef _WIN32
    if (count > 0x7fffffff) {
        return -1;  // one read cannot take more on this platform
    }
    return _read(descriptor, buffer, static_cast<unsigned int>(count));
#else
    return read(descriptor, buffer, static_cast<size_t>(count));
#endif
}

}  // namespace

int FileOpenForRead(const char* path, int textMode)
{
    int descriptor = OpenForReading(path, textMode);
    if (descriptor < 0) {
        FatalError("Failed opening %s for reading.\n", path == nullptr ? "" : path);
    }
    return descriptor;
}

void FileClose(int descriptor)
{
    if (descriptor >= 0) {
        close(descriptor);
    }
}

int FileExists(const char* path)
{
    int descriptor = OpenForReading(path, 0);
    if (descriptor < 0) {
        return 0;
    }
    close(descriptor);
    return 1;
}

int FileIsPresent(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
#ifdef _WIN32
    // Opened for its attributes with a link followed, which no sharing mode refuses: a link to
    // nowhere is no file, as a load through it would find; anything that is there but cannot be
    // opened (no permission, say) is.
    wchar_t* full = FullPathFor(path);
    if (full == nullptr || PathRefused(full) != 0) {
        if (full != nullptr) SafeFree(full);
        return 0;
    }
    HANDLE file = CreateFileW(full, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    SafeFree(full);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return MeansNoFile(static_cast<int>(error)) ? 0 : 1;
#else
    struct stat information;
    return stat(path, &information) == 0 ? 1 : 0;
#endif
}

ptrdiff_t FileLength(int descriptor)
{
    return descriptor < 0 ? 0 : static_cast<ptrdiff_t>(DescribeFile(descriptor).size);
}

void FileReadExact(int descriptor, void* buffer, ptrdiff_t count)
{
    if (count < 0 || ReadOnce(descriptor, buffer, count) != count) {
        FileClose(descriptor);
        FatalError("Failed reading %lld bytes.\n", static_cast<long long>(count));
    }
}

int ReadWholeFile(const char* path, char** block, ptrdiff_t* length)
{
    int descriptor = OpenForReading(path, 0);
    if (descriptor < 0) {
        return OpenError;
    }
    ptrdiff_t size = FileLength(descriptor);
    auto* bytes = static_cast<char*>(SafeMalloc(static_cast<size_t>(size) + 1));  // room for a zero
    bool read = ReadOnce(descriptor, bytes, size) == size;
    int error = read ? 0 : FailedOpenError();
    close(descriptor);
    if (!read) {
        SafeFree(bytes);
        return error;
    }
    *block = bytes;
    *length = size;
    return 0;
}

bool MeansNoFile(int error)
{
#ifdef _WIN32
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
#else
    return error == ENOENT || error == ENOTDIR;
#endif
}
