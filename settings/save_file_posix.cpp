// The system calls of a save on POSIX systems: stat and realpath to look at the target and
// follow a link to the file it names, open with O_EXCL for the temporary file, which the save
// holds locked (flock) until it ends so that no other save sweeps it away, fsync, rename
// to put it in place in one step, and an fsync of the folder to put the rename on the disk. The
// new file gets the old one's permission bits.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "settings/file_fault.h"
#include "settings/save_file_system.h"
#include "settings/settings.h"

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    char* target;     // the file to replace, allocated with SafeMalloc
    char* temporary;  // the temporary file's path, or null before one is created
    int hold;         // a second descriptor of the temporary file, which keeps its lock until the
                      // save ends, also after the stream is closed; -1 when there is none
    mode_t keeps;     // the old file's permission bits
};

namespace {

// The temporary name of a save: the target's name, this text, 16 hexadecimal digits, ".tmp".
constexpr char TemporaryInfix[] = ".setup-";
constexpr char TemporarySuffix[] = ".tmp";
constexpr size_t TemporaryDigits = 16;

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
    if (InjectedFault(FileStep::Resolve) != 0) {
        return nullptr;
    }
    char* real = realpath(path, nullptr);
    if (real == nullptr) {
        return nullptr;
    }
    char* copy = CopyOf(real);
    std::free(real);
    return copy;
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

// Looks at what the target names: nothing (also a link to nowhere, which a new file then
// replaces), or a regular file that may be written.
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

// True when entry is a temporary name of a save of the file called name.
bool IsTemporaryNameOf(const char* entry, const char* name)
{
    const size_t nameLength = std::strlen(name);
    const size_t infixLength = sizeof(TemporaryInfix) - 1;
    const size_t suffixLength = sizeof(TemporarySuffix) - 1;
    if (std::strlen(entry) != nameLength + infixLength + TemporaryDigits + suffixLength ||
        std::strncmp(entry, name, nameLength) != 0 || std::strncmp(entry + nameLength, TemporaryInfix, infixLength) != 0 ||
        std::strcmp(entry + nameLength + infixLength + TemporaryDigits, TemporarySuffix) != 0) {
        return false;
    }
    const char* digits = entry + nameLength + infixLength;
    return std::strspn(digits, "0123456789abcdef") >= TemporaryDigits;
}

// True when the open file is still the one at path (no one renamed or removed it meanwhile).
bool StillAt(int descriptor, const char* path)
{
    struct stat open;
    struct stat named;
    return fstat(descriptor, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes the file at path when it is a regular file that no process holds locked (a save holds
// its own temporary file locked until it is renamed).
void RemoveIfUnheld(const char* path)
{
    int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat information;
    if (fstat(descriptor, &information) == 0 && S_ISREG(information.st_mode) &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0 && StillAt(descriptor, path)) {
        unlink(path);
    }
    close(descriptor);
}

// The path of the folder's entry, allocated with SafeMalloc.
char* PathIn(const char* folder, const char* entry)
{
    size_t size = std::strlen(folder) + std::strlen(entry) + 2;
    auto* path = static_cast<char*>(SafeMalloc(size));
    std::snprintf(path, size, "%s/%s", folder, entry);
    return path;
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr, nullptr, -1, 0};
    if (target[0] == '\0') {
        return ENOENT;
    }
    if (int error = ExamineTarget(save, target)) {
        return error;
    }
    // rename() would replace a link itself; the file it names is the one to replace.
    save->site->target = save->targetExists ? RealPathOf(target) : CopyOf(target);
    return save->site->target != nullptr ? 0 : FailedCallError();
}

void SweepStaleTemporaries(SaveFile* save)
{
    if (InjectedFault(FileStep::Sweep) != 0) {
        return;
    }
    char* folderPath = FolderOf(save->site->target);
    if (DIR* folder = opendir(folderPath)) {
        const char* name = NameOf(save->site->target);
        while (const struct dirent* entry = readdir(folder)) {
            if (IsTemporaryNameOf(entry->d_name, name)) {
                char* path = PathIn(folderPath, entry->d_name);
                RemoveIfUnheld(path);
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
    size_t length = std::strlen(site->target) + sizeof(TemporaryInfix) + TemporaryDigits + sizeof(TemporarySuffix);
    site->temporary = static_cast<char*>(SafeMalloc(length));
    std::snprintf(site->temporary, length, "%s%s%016llx%s", site->target, TemporaryInfix,
                  static_cast<unsigned long long>(number), TemporarySuffix);
    // O_EXCL with O_CREAT also refuses a link of that name, so no link is ever followed.
    mode_t mode = save->targetExists ? site->keeps : 0666;
    int descriptor = -1;
    int error = InjectedFault(FileStep::Create);
    if (error == 0) {
        descriptor = open(site->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        error = descriptor < 0 ? FailedCallError() : 0;
    }
    // Held from the start; a sweep that took the file between its creation and the lock leaves
    // the name free, and another name is tried.
    if (error == 0 && (flock(descriptor, LOCK_EX | LOCK_NB) != 0 || !StillAt(descriptor, site->temporary))) {
        close(descriptor);
        descriptor = -1;
        error = EEXIST;
    }
    // The lock belongs to the open file, which the second descriptor keeps open after the
    // stream's is closed for the rename.
    if (error == 0) {
        site->hold = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        error = site->hold < 0 ? FailedCallError() : 0;
    }
    // The creation mask may have taken bits away that the player's file had.
    if (error == 0 && save->targetExists) {
        error = InjectedFault(FileStep::Keep);
        if (error == 0 && fchmod(descriptor, mode) != 0) {
            error = FailedCallError();
        }
    }
    if (error == 0) {
        save->stream = fdopen(descriptor, "w");
        error = save->stream == nullptr ? FailedCallError() : 0;
    }
    if (error != 0) {
        if (descriptor >= 0) {
            unlink(site->temporary);
            close(descriptor);
        }
        if (site->hold >= 0) {
            close(site->hold);
            site->hold = -1;
        }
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

int SyncToDisk(FILE* stream)
{
    if (int error = InjectedFault(FileStep::Sync)) {
        return error;
    }
    return fsync(fileno(stream)) == 0 ? 0 : FailedCallError();
}

int ReadTarget(const SaveFile* save, FileFingerprint* fingerprint, bool* present)
{
    if (int error = InjectedFault(FileStep::Check)) {
        return error;
    }
    *present = false;
    int descriptor = open(save->site->target, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? 0 : FailedCallError();
    }
    *present = true;
    struct stat information;
    int error = fstat(descriptor, &information) == 0 ? RefuseUnwritable(save->site->target, information)
                                                     : FailedCallError();
    *fingerprint = EmptyFingerprint();
    char buffer[64 * 1024];
    for (ssize_t got = 1; error == 0 && got > 0;) {
        got = read(descriptor, buffer, sizeof(buffer));
        if (got < 0) {
            error = FailedCallError();
        } else {
            AddToFingerprint(fingerprint, buffer, static_cast<size_t>(got));
        }
    }
    close(descriptor);
    return error;
}

int ReadyToPutInPlace(SaveFile*)
{
    return 0;  // the permission bits went on at the creation; nothing holds a file against a rename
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
    if (save->site == nullptr) {
        return;
    }
    if (save->site->hold >= 0) close(save->site->hold);
    if (save->site->target != nullptr) SafeFree(save->site->target);
    if (save->site->temporary != nullptr) SafeFree(save->site->temporary);
    SafeFree(save->site);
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
