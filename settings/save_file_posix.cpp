// The system calls of a save on POSIX systems: stat and realpath to look at the target and
// follow a link to the file it names, open with O_EXCL for the temporary file, fsync, and rename
// to put it in place. The new file gets the old one's permission bits.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/save_file_system.h"
#include "settings/settings.h"

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    char* target;     // the file to replace, allocated with SafeMalloc
    char* temporary;  // the temporary file's path, or null before one is created
    mode_t keeps;     // the old file's permission bits
};

namespace {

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
    if (InjectedFault(SaveStep::Resolve) != 0) {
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

// Looks at what the target names: nothing (also a link to nowhere, which a new file then
// replaces), or a regular file that may be written. A folder and a read-only file are refused.
int ExamineTarget(SaveFile* save, const char* target)
{
    if (int error = InjectedFault(SaveStep::Examine)) {
        return error;
    }
    struct stat information;
    if (stat(target, &information) != 0) {
        return errno == ENOENT ? 0 : FailedCallError();
    }
    if (!S_ISREG(information.st_mode)) {
        return S_ISDIR(information.st_mode) ? EISDIR : EACCES;
    }
    // Without any write bit the file is read-only, even for the superuser, who passes access().
    if ((information.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target, W_OK) != 0) {
        return EACCES;
    }
    save->site->keeps = information.st_mode & 07777;
    save->targetExists = true;
    return 0;
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr, nullptr, 0};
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

int CreateTemporaryFile(SaveFile* save, int attempt)
{
    SaveSite* site = save->site;
    size_t length = std::strlen(site->target) + sizeof(".99999.tmp");
    site->temporary = static_cast<char*>(SafeMalloc(length));
    std::snprintf(site->temporary, length, "%s.%d.tmp", site->target, attempt + 1);
    // O_EXCL with O_CREAT also refuses a link of that name, so no link is ever followed.
    mode_t mode = save->targetExists ? site->keeps : 0666;
    int descriptor = -1;
    int error = InjectedFault(SaveStep::Create);
    if (error == 0) {
        descriptor = open(site->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        error = descriptor < 0 ? FailedCallError() : 0;
    }
    // The creation mask may have taken bits away that the player's file had.
    if (error == 0 && save->targetExists) {
        error = InjectedFault(SaveStep::Keep);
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
            close(descriptor);
            unlink(site->temporary);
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

int SyncToDisk(FILE* stream)
{
    if (int error = InjectedFault(SaveStep::Sync)) {
        return error;
    }
    return fsync(fileno(stream)) == 0 ? 0 : FailedCallError();
}

int PutInPlace(SaveFile* save)
{
    if (int error = InjectedFault(SaveStep::Replace)) {
        return error;
    }
    return std::rename(save->site->temporary, save->site->target) == 0 ? 0 : FailedCallError();
}

bool RefusalMayPass(const SaveFile*, int)
{
    return false;  // nothing holds a file against a rename here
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

int SystemError()
{
    return errno;
}

void SetSystemError(int error)
{
    errno = error;
}
