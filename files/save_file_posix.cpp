// The system calls of a save on POSIX systems: stat and realpath to look at the target and
// follow a link to the file it names (readlink for a link to a file that is not there yet), open
// with O_EXCL for the temporary file, which the save holds locked until it ends so that no other
// save sweeps it away, write and fsync, a lock on the turn file beside the real file for the
// save's turn among copies of the tool, rename to put the new file in place in one step, and an
// fsync of the folder to put the rename on the disk. The new file gets the old one's permission
// bits. The locks are byte-range locks of the open file (F_OFD_SETLK): they reach every process,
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
#include "files/temporary_name.h"

namespace {

// Which file a look read, and as it was: its device and inode, its length and the times of its
// last write and last change, or none. Another program's rename over it or removal changes the
// first, a write in place the others.
struct FileIdentity {
    bool present;
    dev_t device;
    ino_t inode;
    off_t length;
    struct timespec written;
    struct timespec changed;
};

}  // namespace

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    char* target;       // the file to replace, allocated with SafeMalloc
    char* temporary;    // the temporary file's path, or null before one is created
    int writing;        // the temporary file open for writing, or -1
    int hold;           // a second descriptor of the temporary file, which keeps its lock until the
                        // save ends, also after the writing one is closed; -1 when there is none
    char* turnPath;     // the turn file's path, or null before the turn is first tried
    int turn;           // the turn file, open (and locked once TryTurn succeeds); -1 when not
    mode_t keeps;       // the old file's permission bits
    FileIdentity read;  // the file the last look read
};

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

// The name part of path.
const char* NameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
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

// The identity of the file the information describes.
FileIdentity IdentityOf(const struct stat& information)
{
    return FileIdentity{true, information.st_dev, information.st_ino, information.st_size, information.st_mtim,
                        information.st_ctim};
}

// True when both times are the same.
bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when both are the same file, unchanged, or both none.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.present == b.present &&
           (!a.present || (a.device == b.device && a.inode == b.inode && a.length == b.length &&
                           SameTime(a.written, b.written) && SameTime(a.changed, b.changed)));
}

// True when the open file is still the one at path (no one renamed or removed it meanwhile).
bool StillAt(int descriptor, const char* path)
{
    struct stat open;
    struct stat named;
    return fstat(descriptor, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// One try at the exclusive lock of LockedByte of the open file: 0, EWOULDBLOCK while another open
// file holds it (in this process or any other), or the error.
int LockFileByte(int descriptor)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(LockedByte);
    lock.l_len = 1;
    if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) {
        return 0;
    }
    return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : FailedCallError();
}

// Removes the file at path when it is a regular file of that folder (O_NOFOLLOW: a link there is
// never followed out of it) whose lock this sweep gets: a save holds its own temporary file
// locked until it is renamed, wherever it runs. True when it was removed.
bool RemoveIfUnheld(const char* path)
{
    int descriptor = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat information;
    const bool removed = fstat(descriptor, &information) == 0 && S_ISREG(information.st_mode) &&
                         LockFileByte(descriptor) == 0 && StillAt(descriptor, path) && unlink(path) == 0;
    close(descriptor);
    return removed;
}

// True when the error says the file system keeps no such thing as the one asked for.
bool NotSupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Locks the new temporary file against other saves' sweeps: 0, also where the file system keeps
// no locks; EEXIST when a sweep took the file between its creation and the lock (the sweep holds
// the lock, or the name no longer leads to the file), so that another name is tried; or the
// error of the lock, which is never taken for a taken name.
int LockTemporary(const SaveSite* site)
{
    int error = InjectedFault(FileStep::Hold);
    if (error == 0) {
        error = LockFileByte(site->writing);
    }
    if (error == EWOULDBLOCK || (error == 0 && !StillAt(site->writing, site->temporary))) {
        return EEXIST;
    }
    return LocksUnsupported(error) ? 0 : error;
}

// Gives the new file the old one's permission bits, which the creation mask may have cut; a file
// system that keeps no permission bits takes the new file as it is.
int KeepPermissions(const SaveFile* save, int descriptor)
{
    if (!save->targetExists) {
        return 0;
    }
    int error = InjectedFault(FileStep::Keep);
    if (error == 0 && fchmod(descriptor, save->site->keeps) != 0) {
        error = FailedCallError();
    }
    return NotSupported(error) ? 0 : error;
}

// Closes the descriptor when it is open, and marks it closed.
void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr, nullptr, -1, -1, nullptr, -1, 0, FileIdentity{}};
    if (target[0] == '\0') {
        return ENOENT;
    }
    if (int error = ExamineTarget(save, target)) {
        return error;
    }
    return ResolveTarget(save, target);
}

void SweepStaleTemporaries(SaveFile* save)
{
    if (InjectedFault(FileStep::Sweep) != 0) {
        return;
    }
    char* folderPath = FolderOf(save->site->target);
    if (DIR* folder = opendir(folderPath)) {
        const char* name = NameOf(save->site->target);
        int removed = 0;
        while (removed < SweepLimit) {
            const struct dirent* entry = readdir(folder);
            if (entry == nullptr) {
                break;
            }
            if (IsTemporaryNameOf(entry->d_name, name)) {
                char* path = PathIn(folderPath, entry->d_name);
                removed += RemoveIfUnheld(path) ? 1 : 0;
                SafeFree(path);
            }
        }
        closedir(folder);
    }
    SafeFree(folderPath);
}

int CreateTemporaryFile(SaveFile* save, uint64_t number)
{
    SaveSite* site = save->site;
    char ending[TemporaryEndingSize];
    TemporaryEndingOf(number, ending);
    size_t length = std::strlen(site->target) + TemporaryEndingSize;
    site->temporary = static_cast<char*>(SafeMalloc(length));
    std::snprintf(site->temporary, length, "%s%s", site->target, ending);
    // O_EXCL with O_CREAT also refuses a link of that name, so no link is ever followed.
    int error = InjectedFault(FileStep::Create);
    if (error == 0) {
        site->writing = open(site->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                             save->targetExists ? site->keeps : 0666);
        error = site->writing < 0 ? FailedCallError() : 0;
    }
    const bool created = error == 0;
    if (error == 0) {
        error = LockTemporary(site);
    }
    // The lock belongs to the open file, which the second descriptor keeps open after the
    // writing one is closed for the rename.
    if (error == 0) {
        site->hold = fcntl(site->writing, F_DUPFD_CLOEXEC, 0);
        error = site->hold < 0 ? FailedCallError() : 0;
    }
    if (error == 0) {
        error = KeepPermissions(save, site->writing);
    }
    if (error != 0) {
        if (created && error != EEXIST) {
            unlink(site->temporary);
        }
        CloseDescriptor(site->writing);
        CloseDescriptor(site->hold);
        SafeFree(site->temporary);
        site->temporary = nullptr;
    }
    return error;
}

bool NameWasTaken(int error)
{
    return error == EEXIST;
}

uint64_t TemporaryNameNoise()
{
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec)) ^
           (static_cast<uint64_t>(getpid()) << 40);
}

int WriteTemporary(SaveFile* save, const char* bytes, size_t count)
{
    if (int error = InjectedFault(FileStep::Write)) {
        return error;
    }
    while (count > 0) {
        const ssize_t written = write(save->site->writing, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written == 0 ? ENOSPC : FailedCallError();
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

int SyncTemporary(SaveFile* save)
{
    if (int error = InjectedFault(FileStep::Sync)) {
        return error;
    }
    return fsync(save->site->writing) == 0 ? 0 : FailedCallError();
}

int CloseTemporary(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site == nullptr || site->writing < 0) {
        return 0;
    }
    const int closed = close(site->writing);
    const int error = closed != 0 ? FailedCallError() : 0;
    site->writing = -1;
    return error != 0 ? error : InjectedFault(FileStep::Close);
}

int OpenTurnFile(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site->turnPath == nullptr) {
        const size_t size = std::strlen(site->target) + TurnFileSuffix.size() + 1;
        site->turnPath = static_cast<char*>(SafeMalloc(size));
        std::snprintf(site->turnPath, size, "%s%.*s", site->target, static_cast<int>(TurnFileSuffix.size()),
                      TurnFileSuffix.data());
    }
    if (int error = InjectedFault(FileStep::Lock)) {
        return error;
    }
    // O_NOFOLLOW: a link of that name is never followed out of the folder.
    site->turn = open(site->turnPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    return site->turn < 0 ? FailedCallError() : 0;
}

int LockTurnFile(SaveFile* save)
{
    const int error = LockFileByte(save->site->turn);
    return error == EWOULDBLOCK ? FileInUseError() : error;
}

bool TurnFileStillNamed(const SaveFile* save)
{
    return StillAt(save->site->turn, save->site->turnPath);
}

void ReleaseTurnFile(SaveFile* save, bool remove)
{
    SaveSite* site = save->site;
    if (site->turn >= 0 && remove) {
        unlink(site->turnPath);
    }
    CloseDescriptor(site->turn);  // the lock goes with the open file's last descriptor
}

bool LocksUnsupported(int error)
{
    return error == ENOLCK || NotSupported(error);
}

int ReadyToPutInPlace(SaveFile*)
{
    return 0;  // the permission bits went on at the creation; nothing holds a file against a rename
}

int ReadTarget(SaveFile* save, FileFingerprint* fingerprint, bool* present)
{
    SaveSite* site = save->site;
    *present = false;
    site->read = FileIdentity{};
    if (int error = InjectedFault(FileStep::Check)) {
        return error;
    }
    int descriptor = open(site->target, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? 0 : FailedCallError();
    }
    *present = true;
    struct stat information;
    int error = fstat(descriptor, &information) == 0 ? RefuseUnwritable(site->target, information)
                                                     : FailedCallError();
    if (error == 0) {
        site->read = IdentityOf(information);
    }
    FingerprintTaking taking;
    StartFingerprint(&taking);
    char buffer[64 * 1024];
    for (ssize_t got = 1; error == 0 && got > 0;) {
        got = read(descriptor, buffer, sizeof(buffer));
        if (got < 0) {
            error = FailedCallError();
        } else {
            AddToFingerprint(&taking, buffer, static_cast<size_t>(got));
        }
    }
    *fingerprint = FingerprintTaken(taking);
    close(descriptor);
    return error;
}

int TargetIsStillRead(const SaveFile* save, bool* same)
{
    if (int error = InjectedFault(FileStep::Confirm)) {
        return error;
    }
    struct stat information;
    FileIdentity now{};
    if (lstat(save->site->target, &information) == 0) {
        now = IdentityOf(information);
    } else if (errno != ENOENT) {
        return FailedCallError();
    }
    *same = SameIdentity(now, save->site->read);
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

bool RefusalMayPass(const SaveFile*, int error)
{
    return error == EBUSY;  // nothing else that holds a file passes here
}

void RemoveTemporaryFile(SaveFile* save)
{
    if (save->site != nullptr && save->site->temporary != nullptr) {
        unlink(save->site->temporary);
    }
}

void CloseSaveSite(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site == nullptr) {
        return;
    }
    CloseDescriptor(site->writing);
    CloseDescriptor(site->hold);
    CloseDescriptor(site->turn);
    if (site->target != nullptr) SafeFree(site->target);
    if (site->temporary != nullptr) SafeFree(site->temporary);
    if (site->turnPath != nullptr) SafeFree(site->turnPath);
    SafeFree(site);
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
