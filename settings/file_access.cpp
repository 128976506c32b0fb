// File access of the loader: open read-only, take the length, read in one go, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "settings/settings.h"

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

// Opens path read-only, or gives -1; a folder counts as a file that cannot be opened.
int OpenForReading(const char* path, int textMode)
{
    if (path == nullptr) {
        return -1;
    }
    int descriptor = open(path, ReadFlags(textMode));
    if (descriptor >= 0 && !DescribeFile(descriptor).regular) {
        close(descriptor);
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
    struct stat information;
    return (path != nullptr && stat(path, &information) == 0) ? 1 : 0;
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
