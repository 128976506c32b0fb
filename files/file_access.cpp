// File access of the loader: open read-only, take the length, read in one go, close. A file is
// read only while no other program writes it: on Windows it is opened denying writers, and a
// writer that holds it is waited out for about a second, so that a load never takes in a file
// that the game is half way through writing. The system calls are in read_file_windows.cpp and
// read_file_posix.cpp.
#include "files/file_access.h"

#include "files/fatal.h"
#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/read_file_system.h"

namespace {

// The system's error of the last open that failed.
int OpenError = 0;

// One try at opening the file at path (the Read step): 0 with *descriptor, or the error.
int TryOpenPath(const char* path, int textMode, int* descriptor)
{
    *descriptor = -1;
    if (int error = InjectedFault(FileStep::Read)) {
        return error;
    }
    return OpenToRead(path, textMode, descriptor);
}

// Opens the file at path, waiting up to about a second while another program writes it; -1
// when it cannot be opened, with the reason in OpenError.
int OpenPath(const char* path, int textMode)
{
    HoldWait wait{0};
    for (;;) {
        int descriptor = -1;
        OpenError = TryOpenPath(path, textMode, &descriptor);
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
    int descriptor = OpenPath(path, textMode);
    if (descriptor >= 0 && !DescribeFile(descriptor).regular) {
        CloseDescriptor(descriptor);
        OpenError = FolderError();
        return -1;
    }
    return descriptor;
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
        CloseDescriptor(descriptor);
    }
}

int FileExists(const char* path)
{
    int descriptor = OpenForReading(path, 0);
    if (descriptor < 0) {
        return 0;
    }
    CloseDescriptor(descriptor);
    return 1;
}

int FileIsPresent(const char* path)
{
    return path != nullptr && path[0] != '\0' && SomethingIsAt(path) ? 1 : 0;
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
    int error = read ? 0 : FailedReadError();
    CloseDescriptor(descriptor);
    if (!read) {
        SafeFree(bytes);
        return error;
    }
    *block = bytes;
    *length = size;
    return 0;
}
