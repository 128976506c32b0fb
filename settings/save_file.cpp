// The file side of a save. The new text goes to a temporary file that this save creates
// exclusively beside the target, so that no file of anybody else's is ever truncated, followed
// or removed; once it is on the disk it takes the target's place in one step, carrying over what
// the player's file had (attributes on Windows, permission bits elsewhere). A read-only target
// is refused rather than replaced.
#include "settings/save_file.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "settings/save_fault.h"
#include "settings/settings.h"

SaveFault IniSaveFault = {SaveStep::None, 0, 0};
int SaveErrorCode = 0;

namespace {

// How many temporary names a save tries before it gives up on a folder full of them.
constexpr int TemporaryNameTries = 64;

#ifdef _WIN32
constexpr int GenericWriteFault = ERROR_WRITE_FAULT;
constexpr int AccessDenied = ERROR_ACCESS_DENIED;
constexpr int InvalidPath = ERROR_INVALID_NAME;
// What the new file takes over from the old: how it is shown and archived, never read-only.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
#else
constexpr int GenericWriteFault = EIO;
constexpr int AccessDenied = EACCES;
constexpr int InvalidPath = ENOENT;
#endif

// Records the error of the step that failed first in this save; always false.
bool Fail(int error)
{
    if (SaveErrorCode == 0) {
        SaveErrorCode = error != 0 ? error : GenericWriteFault;
    }
    return false;
}

// Sets the system's error code, as a failing call would.
void SetSystemError(int error)
{
#ifdef _WIN32
    SetLastError(static_cast<DWORD>(error));
#else
    errno = error;
#endif
}

// Clears the system's error before a step, so that a failure without a cause of its own is not
// blamed on something earlier.
void ClearSystemError()
{
    SetSystemError(0);
}

// True when the test seam fails this run of the step, which then reports the seam's error as
// the system would. The fault fires once and is then disarmed.
bool FaultInjected(SaveStep step)
{
    if (IniSaveFault.step != step) {
        return false;
    }
    if (IniSaveFault.passes > 0) {
        --IniSaveFault.passes;
        return false;
    }
    SetSystemError(IniSaveFault.error != 0 ? IniSaveFault.error : GenericWriteFault);
    IniSaveFault = SaveFault{SaveStep::None, 0, 0};
    return true;
}

// The system's error code of the call that just failed.
int LastSystemError()
{
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}

// True when a creation failed with this error only because a file of that name is there.
bool NameWasTaken(int error)
{
#ifdef _WIN32
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
#else
    return error == EEXIST;
#endif
}

// "TARGET.N.tmp": the temporary name of the given try beside the target, allocated with
// SafeMalloc. Names are tried in turn from 1, so the first free one is taken.
char* TemporaryPathFor(const char* target, int attempt)
{
    size_t length = std::strlen(target) + sizeof(".99999.tmp");
    auto* path = static_cast<char*>(SafeMalloc(length));
    std::snprintf(path, length, "%s.%d.tmp", target, attempt + 1);
    return path;
}

// Removes a temporary file this save created.
void RemoveTemporary(const char* path)
{
#ifdef _WIN32
    DeleteFileA(path);
#else
    unlink(path);
#endif
}

// Looks at what is at the target: nothing, or a regular file that may be replaced. A folder and
// a read-only file are refused.
bool ExamineTarget(SaveFile* save)
{
    save->targetExists = false;
    save->targetKeeps = 0;
    if (save->targetPath[0] == '\0') {
        return Fail(InvalidPath);
    }
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(save->targetPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // A missing folder is found out when the temporary file cannot be created in it.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || Fail(static_cast<int>(error));
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return Fail(AccessDenied);
    }
    save->targetKeeps = attributes & KeptAttributes;
#else
    struct stat information;
    if (stat(save->targetPath, &information) != 0) {
        return errno == ENOENT || Fail(errno);
    }
    if (!S_ISREG(information.st_mode)) {
        return Fail(S_ISDIR(information.st_mode) ? EISDIR : AccessDenied);
    }
    // Without any write bit the file is read-only, even for the superuser, who passes access().
    if ((information.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(save->targetPath, W_OK) != 0) {
        return Fail(AccessDenied);
    }
    save->targetKeeps = information.st_mode & 07777;
#endif
    save->targetExists = true;
    return true;
}

// Creates the file at path only when no file of that name exists, and opens a text stream on
// it; null when either fails, and then nothing is left at path.
FILE* CreateExclusive(const char* path, const SaveFile* save)
{
#ifdef _WIN32
    (void)save;  // attributes are carried over when the file takes the target's place
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_TEXT);
    if (descriptor < 0) {
        CloseHandle(handle);
        RemoveTemporary(path);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "wt");
    if (stream == nullptr) {
        _close(descriptor);
        RemoveTemporary(path);
    }
    return stream;
#else
    // O_EXCL with O_CREAT also refuses a link of that name, so no link is ever followed.
    mode_t mode = save->targetExists ? static_cast<mode_t>(save->targetKeeps) : 0666;
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return nullptr;
    }
    // The creation mask may have taken bits away that the player's file had.
    FILE* stream = nullptr;
    if (!save->targetExists || fchmod(descriptor, mode) == 0) {
        stream = fdopen(descriptor, "w");
    }
    if (stream == nullptr) {
        int error = errno;
        close(descriptor);
        RemoveTemporary(path);
        errno = error;
    }
    return stream;
#endif
}

// Forgets the temporary file's name.
void ReleaseTemporaryPath(SaveFile* save)
{
    SafeFree(save->temporaryPath);
    save->temporaryPath = nullptr;
}

// Creates the temporary file under the first free name; false when none could be created.
bool CreateTemporary(SaveFile* save)
{
    int error = 0;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        save->temporaryPath = TemporaryPathFor(save->targetPath, attempt);
        ClearSystemError();
        if (!FaultInjected(SaveStep::Create)) {
            save->stream = CreateExclusive(save->temporaryPath, save);
        }
        if (save->stream != nullptr) {
            return true;
        }
        error = LastSystemError();
        ReleaseTemporaryPath(save);
        if (!NameWasTaken(error)) {
            break;
        }
    }
    return Fail(error);
}

// Pushes the stream's buffer to the system.
bool FlushStream(FILE* stream)
{
    ClearSystemError();
    bool flushed = !FaultInjected(SaveStep::Flush) && std::fflush(stream) == 0 && std::ferror(stream) == 0;
    return flushed || Fail(LastSystemError());
}

// Asks the system to put the file's bytes on the disk before it takes the target's place.
bool SyncStream(FILE* stream)
{
    ClearSystemError();
#ifdef _WIN32
    bool synced = !FaultInjected(SaveStep::Sync) && _commit(_fileno(stream)) == 0;
#else
    bool synced = !FaultInjected(SaveStep::Sync) && fsync(fileno(stream)) == 0;
#endif
    return synced || Fail(LastSystemError());
}

// Closes the stream whatever happens; false when the close failed.
bool CloseStream(FILE* stream)
{
    ClearSystemError();
    bool closed = std::fclose(stream) == 0 && !FaultInjected(SaveStep::Close);
    return closed || Fail(LastSystemError());
}

#ifdef _WIN32
// True when nothing at all is at the path any more.
bool NothingAt(const char* path)
{
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The full path of path, allocated with SafeMalloc; null when the system cannot make one.
char* FullPathOf(const char* path)
{
    DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (size == 0) {
        return nullptr;
    }
    auto* full = static_cast<char*>(SafeMalloc(size));
    DWORD length = GetFullPathNameA(path, size, full, nullptr);
    if (length == 0 || length >= size) {
        SafeFree(full);
        return nullptr;
    }
    return full;
}

// Replaces target by replacement with the system's replace, which keeps the target's security
// and creation time. Full paths: Wine's replace does not take paths relative to the current
// folder.
bool ReplaceByFullPaths(const char* target, const char* replacement)
{
    char* fullTarget = FullPathOf(target);
    char* fullReplacement = FullPathOf(replacement);
    bool replaced = fullTarget != nullptr && fullReplacement != nullptr &&
                    ReplaceFileA(fullTarget, fullReplacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    int error = LastSystemError();
    if (fullTarget != nullptr) SafeFree(fullTarget);
    if (fullReplacement != nullptr) SafeFree(fullReplacement);
    SetSystemError(error);
    return replaced;
}

// True when the target can be taken away now: no program holds it open without sharing it.
bool TargetIsFree(const char* target)
{
    HANDLE probe = CreateFileA(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(probe);
    return true;
}
#endif

// Puts the temporary file in the target's place in one step.
bool ReplaceTarget(const SaveFile* save)
{
    ClearSystemError();
    if (FaultInjected(SaveStep::Replace)) {
        return Fail(LastSystemError());
    }
#ifdef _WIN32
    const char* temporary = save->temporaryPath;
    const char* target = save->targetPath;
    if (!save->targetExists) {
        return MoveFileExA(temporary, target, MOVEFILE_WRITE_THROUGH) != 0 || Fail(LastSystemError());
    }
    // The attributes go on before the replace, so the file appears with them whatever the
    // system's replace keeps; the replace itself keeps the old file's security and creation time.
    if ((save->targetKeeps != 0 && SetFileAttributesA(temporary, save->targetKeeps) == 0) || !TargetIsFree(target)) {
        return Fail(LastSystemError());
    }
    if (ReplaceByFullPaths(target, temporary)) {
        return true;
    }
    int error = LastSystemError();
    // A replace that took the old file away but could not move the new one in: put it there.
    if (NothingAt(target) && MoveFileExA(temporary, target, MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    return Fail(error);
#else
    return std::rename(save->temporaryPath, save->targetPath) == 0 || Fail(LastSystemError());
#endif
}

}  // namespace

bool BeginSaveFile(SaveFile* save, const char* target)
{
    save->stream = nullptr;
    save->temporaryPath = nullptr;
    save->targetPath = target;
    return ExamineTarget(save) && CreateTemporary(save);
}

bool WriteSaveLine(SaveFile* save, const char* first, const char* second, const char* third, const char* end)
{
    ClearSystemError();
    bool written = !FaultInjected(SaveStep::Write) && std::fprintf(save->stream, "%s%s%s%s", first, second, third, end) >= 0;
    return written || Fail(LastSystemError());
}

bool FinishSaveFile(SaveFile* save)
{
    bool done = FlushStream(save->stream) && SyncStream(save->stream);
    done = CloseStream(save->stream) && done;
    save->stream = nullptr;
    done = done && ReplaceTarget(save);
    if (!done) {
        RemoveTemporary(save->temporaryPath);
    }
    ReleaseTemporaryPath(save);
    return done;
}

void AbandonSaveFile(SaveFile* save)
{
    if (save->stream != nullptr) {
        std::fclose(save->stream);
        save->stream = nullptr;
    }
    RemoveTemporary(save->temporaryPath);
    ReleaseTemporaryPath(save);
}
