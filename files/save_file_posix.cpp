// The system calls of a save on POSIX systems: stat and realpath to look at the target and
// follow a link to the file it names (readlink for a link to a file that is not there yet), open
// with O_EXCL for the temporary file, write and fsync, byte-range locks of open files for the
// save's turn and the temporary file's hold, rename to put the new file in place in one step, and
// an fsync of the folder to put the rename on the disk. The new file gets the old one's
// permission bits. The locks are those of the open file (F_OFD_SETLK): they reach every process,
// NFS clients too where the server keeps locks, and Wine's locks of Windows programs on the same
// file, and they go with the last descriptor of the open file, however the process ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/fatal.h"
#include "files/file_fault.h"
#include "files/save_file_system.h"
#include "files/save_turn.h"

const SystemFile NoFile = -1;

namespace {

// Links followed one after another before a chain counts as a loop, as the system counts.
constexpr int LinkHopLimit = 40;

// The error of the call that just failed, never 0.
int FailedCallError()
{
    return errno != 0 ? errno : EIO;
}

// A copy of text allocated with SafeMalloc.
char* CopyOf(const char* text)
{
    size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(SafeMalloc(size));
    std::memcpy(copy, text, size);
    return copy;
}

// The file a link at path names, with every link on the way followed: the real path, allocated
// with SafeMalloc; null with errno set when it cannot be found.
char* RealPathOf(const char* path)
{
    char* real = realpath(path, nullptr);
    if (real == nullptr) {
        return nullptr;
    }
    char* copy = CopyOf(real);
    std::free(real);
    return copy;
}

// The folder part of path ("." for a bare name), allocated with SafeMalloc.
char* FolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        return CopyOf(".");
    }
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    auto* folder = static_cast<char*>(SafeMalloc(length + 1));
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return folder;
}

// The path of the folder's entry, allocated with SafeMalloc.
char* PathIn(const char* folder, const char* entry)
{
    size_t size = std::strlen(folder) + std::strlen(entry) + 2;
    auto* path = static_cast<char*>(SafeMalloc(size));
    std::snprintf(path, size, "%s/%s", folder, entry);
    return path;
}

// What the link at path holds, taken from the link's folder when it is relative; null with errno
// set when it cannot be read.
char* LinkDestination(const char* path)
{
    char held[PATH_MAX];
    const ssize_t length = readlink(path, held, sizeof(held) - 1);
    if (length < 0) {
        return nullptr;
    }
    held[length] = '\0';
    if (held[0] == '/') {
        return CopyOf(held);
    }
    char* folder = FolderOf(path);
    char* destination = PathIn(folder, held);
    SafeFree(folder);
    return destination;
}

// Where a save must create the file at path, at which nothing is: path itself, or, for a link to
// a file that is not there (a linked folder not made yet, say), the path the last link of the
// chain names, so that the new file is created there and the link stays. Allocated with
// SafeMalloc; null with errno set for a chain that does not end.
char* MissingFileOf(const char* path)
{
    char* current = CopyOf(path);
    for (int hop = 0; hop < LinkHopLimit; ++hop) {
        struct stat information;
        if (lstat(current, &information) != 0 || !S_ISLNK(information.st_mode)) {
            return current;
        }
        char* next = LinkDestination(current);
        SafeFree(current);
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
    }
    SafeFree(current);
    errno = ELOOP;
    return nullptr;
}

// Refuses what a save must not replace: anything but a regular file, and a read-only file
// (without any write bit, even for the superuser, who passes access()).
int RefuseUnwritable(const char* path, const struct stat& information)
{
    if (!S_ISREG(information.st_mode)) {
        return S_ISDIR(information.st_mode) ? EISDIR : EACCES;
    }
    if ((information.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path, W_OK) != 0) {
        return EACCES;
    }
    return 0;
}

// Looks at what the target names: nothing, or a regular file that may be written.
int ExamineTarget(SaveFile* save, const char* target)
{
    if (int error = InjectedFault(FileStep::Examine)) {
        return error;
    }
    struct stat information;
    if (stat(target, &information) != 0) {
        return errno == ENOENT ? 0 : FailedCallError();
    }
    if (int error = RefuseUnwritable(target, information)) {
        return error;
    }
    save->site->keeps = information.st_mode & 07777;
    save->targetExists = true;
    return 0;
}

// The real file of the target: the file a link names (rename() would replace the link itself),
// or where a link to nowhere leads.
int ResolveTarget(SaveFile* save, const char* target)
{
    if (int error = InjectedFault(FileStep::Resolve)) {
        return error;
    }
    save->site->target = save->targetExists ? RealPathOf(target) : MissingFileOf(target);
    return save->site->target != nullptr ? 0 : FailedCallError();
}

// A time as one number of nanoseconds.
int64_t TimeOf(const struct timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The identity of the file the information describes.
FileIdentity IdentityOf(const struct stat& information)
{
    return FileIdentity{true,
                        static_cast<uint64_t>(information.st_dev),
                        static_cast<uint64_t>(information.st_ino),
                        static_cast<uint64_t>(information.st_size),
                        TimeOf(information.st_mtim),
                        TimeOf(information.st_ctim)};
}

// True when the error says the file system keeps no such thing as the one asked for.
bool NotSupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

// The folder part of the real target and its stream of entries.
struct FolderListing {
    char* folder;
    DIR* stream;
};

int FindTarget(SaveFile* save, const char* target)
{
    if (target[0] == '\0') {
        return ENOENT;
    }
    if (int error = ExamineTarget(save, target)) {
        return error;
    }
    return ResolveTarget(save, target);
}

char* PathWithEnding(const char* path, const char* ending)
{
    const size_t size = std::strlen(path) + std::strlen(ending) + 1;
    auto* joined = static_cast<char*>(SafeMalloc(size));
    std::snprintf(joined, size, "%s%s", path, ending);
    return joined;
}

int IdentityOfOpen(int file, FileIdentity* identity)
{
    struct stat information;
    if (fstat(file, &information) != 0) {
        return FailedCallError();
    }
    *identity = IdentityOf(information);
    return 0;
}

int IdentityAtPath(const char* path, FileIdentity* identity)
{
    struct stat information;
    *identity = FileIdentity{};
    if (lstat(path, &information) == 0) {
        *identity = IdentityOf(information);
        return 0;
    }
    return errno == ENOENT ? 0 : FailedCallError();
}

int LockByte(int file)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(LockedByte);
    lock.l_len = 1;
    if (fcntl(file, F_OFD_SETLK, &lock) == 0) {
        return 0;
    }
    return errno == EAGAIN || errno == EACCES ? FileInUseError() : FailedCallError();
}

void UnlockByte(int)
{
    // The lock goes with the open file's last descriptor, which is closed right after.
}

bool RemoveOpenFile(int, const char* path)
{
    return unlink(path) == 0;
}

void RemovePath(const char* path)
{
    unlink(path);
}

int CloseFile(int& file)
{
    if (file < 0) {
        return 0;
    }
    const int error = close(file) != 0 ? FailedCallError() : 0;
    file = -1;
    return error;
}

int CreateNewFile(const SaveFile* save, const char* path, int* file)
{
    // O_EXCL with O_CREAT also refuses a link of that name, so no link is ever followed.
    *file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, save->targetExists ? save->site->keeps : 0666);
    return *file < 0 ? FailedCallError() : 0;
}

int OpenHolder(const char*, int writing, int* holder)
{
    // A second descriptor of the same open file: the lock belongs to the open file, which it
    // keeps open after the writing one is closed for the rename.
    *holder = fcntl(writing, F_DUPFD_CLOEXEC, 0);
    return *holder < 0 ? FailedCallError() : 0;
}

int KeepOnCreation(const SaveFile* save)
{
    // The creation mask may have cut the old file's bits; a file system that keeps no
    // permission bits takes the new file as it is.
    if (!save->targetExists) {
        return 0;
    }
    int error = InjectedFault(FileStep::Keep);
    if (error == 0 && fchmod(save->site->writing, save->site->keeps) != 0) {
        error = FailedCallError();
    }
    return NotSupported(error) ? 0 : error;
}

uint64_t TemporaryNameNoise()
{
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec)) ^
           (static_cast<uint64_t>(getpid()) << 40);
}

int WriteSome(int file, const char* bytes, size_t count, size_t* written)
{
    for (;;) {
        const ssize_t took = write(file, bytes, count);
        if (took < 0 && errno == EINTR) {
            continue;
        }
        if (took <= 0) {
            return took == 0 ? ENOSPC : FailedCallError();
        }
        *written = static_cast<size_t>(took);
        return 0;
    }
}

int SyncFile(int file)
{
    return fsync(file) == 0 ? 0 : FailedCallError();
}

FolderListing* ListTemporaries(const SaveSite* site)
{
    char* folder = FolderOf(site->target);
    DIR* stream = opendir(folder);
    if (stream == nullptr) {
        SafeFree(folder);
        return nullptr;
    }
    auto* listing = static_cast<FolderListing*>(SafeMalloc(sizeof(FolderListing)));
    *listing = FolderListing{folder, stream};
    return listing;
}

const char* NextListedName(FolderListing* listing)
{
    const struct dirent* entry = readdir(listing->stream);
    return entry != nullptr ? entry->d_name : nullptr;
}

char* ListedPath(const FolderListing* listing, const char* name)
{
    return PathIn(listing->folder, name);
}

bool IsListedEntry(const FolderListing*, const char*, int)
{
    return true;  // opened with O_NOFOLLOW: the file is the entry itself
}

void CloseListing(FolderListing* listing)
{
    closedir(listing->stream);
    SafeFree(listing->folder);
    SafeFree(listing);
}

int OpenRegularFile(const char* path, int* file)
{
    // O_NOFOLLOW: a link there is never followed out of the folder.
    *file = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*file < 0) {
        return FailedCallError();
    }
    struct stat information;
    if (fstat(*file, &information) != 0 || !S_ISREG(information.st_mode)) {
        CloseFile(*file);
        return EACCES;
    }
    return 0;
}

int OpenTurnFile(const char* path, int* file)
{
    // O_NOFOLLOW: a link of that name is never followed out of the folder.
    *file = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    return *file < 0 ? FailedCallError() : 0;
}

bool LocksUnsupported(int error)
{
    return error == ENOLCK || NotSupported(error);
}

int ReadyToPutInPlace(SaveFile*)
{
    return 0;  // the permission bits went on at the creation; nothing holds a file against a rename
}

int OpenTargetForLook(const SaveSite* site, int* file)
{
    *file = open(site->target, O_RDONLY | O_CLOEXEC);
    if (*file < 0) {
        return errno == ENOENT ? 0 : FailedCallError();
    }
    return 0;
}

int RefuseUnwritableOpen(const SaveSite* site, int file)
{
    struct stat information;
    return fstat(file, &information) == 0 ? RefuseUnwritable(site->target, information) : FailedCallError();
}

int ReadSome(int file, char* buffer, size_t size, size_t* got)
{
    const ssize_t read = ::read(file, buffer, size);
    if (read < 0) {
        return FailedCallError();
    }
    *got = static_cast<size_t>(read);
    return 0;
}

int PutInPlace(SaveFile* save, bool replace)
{
    if (int error = InjectedFault(FileStep::Replace)) {
        return error;
    }
    const SaveSite* site = save->site;
    if (replace) {
        return std::rename(site->temporary, site->target) == 0 ? 0 : FailedCallError();
    }
    // A new name for the file where none may be: link() refuses an existing name.
    if (link(site->temporary, site->target) != 0) {
        return FailedCallError();
    }
    unlink(site->temporary);
    return 0;
}

void SyncTargetFolder(SaveFile* save)
{
    if (InjectedFault(FileStep::SyncFolder) != 0) {
        return;
    }
    char* folderPath = FolderOf(save->site->target);
    int folder = open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);  // the file is in place; a folder that cannot be synced changes nothing
        close(folder);
    }
    SafeFree(folderPath);
}

bool NameWasTaken(int error)
{
    return error == EEXIST;
}

int NameTakenError()
{
    return EEXIST;
}

bool RefusalMayPass(const SaveFile*, int error)
{
    return error == EBUSY;  // nothing else that holds a file passes here
}

const char* SaveLineEnd()
{
    return "\n";
}

int GenericWriteFault()
{
    return EIO;
}

int FileInUseError()
{
    return EBUSY;
}

int SystemError()
{
    return errno;
}

void SetSystemError(int error)
{
    errno = error;
}

int StepFault(FileStep step, const char*)
{
    return InjectedFault(step);
}
