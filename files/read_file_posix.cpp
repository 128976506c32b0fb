// The system calls of reading a file on POSIX systems: open, fstat, read, close, stat. Nothing
// here keeps a writer out; a file that another program holds is never refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_access.h"
#include "files/read_file_system.h"

int OpenToRead(const char* path, int, int* descriptor)
{
    // There is no line-end translation here: text mode reads the bytes as binary mode does.
    *descriptor = open(path, O_RDONLY | O_CLOEXEC);
    return *descriptor >= 0 ? 0 : FailedReadError();
}

FileFacts DescribeFile(int descriptor)
{
    struct stat information;
    if (fstat(descriptor, &information) != 0) {
        return FileFacts{false, false, 0};
    }
    return FileFacts{true, S_ISREG(information.st_mode), information.st_size};
}

ptrdiff_t ReadOnce(int descriptor, void* buffer, ptrdiff_t count)
{
    return read(descriptor, buffer, static_cast<size_t>(count));
}

void CloseDescriptor(int descriptor)
{
    close(descriptor);
}

int FailedReadError()
{
    return errno != 0 ? errno : EIO;
}

bool HoldMayPass(int error)
{
    return error == EBUSY;
}

int NotThereError()
{
    return ENOENT;
}

int FolderError()
{
    return EISDIR;
}

bool SomethingIsAt(const char* path)
{
    struct stat information;
    return stat(path, &information) == 0;
}

bool MeansNoFile(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
