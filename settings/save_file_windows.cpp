// The system calls of a save on Windows, all through the wide calls with full paths (in the
// \\?\ form when long), so that a game folder of any name and length can be saved in. A link at the
// target is followed to the file it names (GetFinalPathNameByHandleW), and that file is the one
// replaced. ReplaceFileW keeps the old file's security and creation time; the hidden, system,
// archive and not-indexed attributes go on the new file first, since not every system's replace
// carries them. Before the replace a probe asks whether another program holds the target, as
// Windows refuses to replace such a file.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cwchar>

#include "settings/save_file_system.h"
#include "settings/settings.h"
#include "settings/wide_path.h"

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    wchar_t* target;     // full path of the file to replace
    wchar_t* temporary;  // full path of the temporary file, or null before one is created
    DWORD keeps;         // the old file's attributes that the new file takes over
};

namespace {

// What the new file takes over from the old: how it is shown and archived, never read-only.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The error of the call that just failed, never 0.
int FailedCallError()
{
    DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
}

// True when the error says that nothing is at the path.
bool MeansNothingThere(int error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// True when nothing at all is at the path any more.
bool NothingAt(const wchar_t* path)
{
    return GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The path of the file the open handle reaches, every link followed; null (with the system's
// error set) when the system cannot tell.
wchar_t* FinalPathOf(HANDLE file)
{
    if (InjectedFault(SaveStep::Resolve) != 0) {
        return nullptr;
    }
    DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) {
        return nullptr;
    }
    auto* path = static_cast<wchar_t*>(SafeMalloc(size * sizeof(wchar_t)));
    DWORD length = GetFinalPathNameByHandleW(file, path, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= size) {
        SafeFree(path);
        return nullptr;
    }
    return path;
}

// Looks at the file the full path reaches (a link followed): refuses a folder and a read-only
// file, keeps its attributes and replaces site->target by the real file's path. Nothing there
// (also a link to nowhere, which a new file then replaces) is no error.
int ExamineTarget(SaveFile* save)
{
    SaveSite* site = save->site;
    if (int error = InjectedFault(SaveStep::Examine)) {
        return error;
    }
    // Asking for the attributes only is not refused by another program's sharing mode.
    HANDLE file = CreateFileW(site->target, FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        int error = FailedCallError();
        return MeansNothingThere(error) ? 0 : error;
    }
    BY_HANDLE_FILE_INFORMATION information;
    int error = GetFileInformationByHandle(file, &information) ? 0 : FailedCallError();
    if (error == 0 && (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        error = ERROR_ACCESS_DENIED;
    }
    if (error == 0) {
        site->keeps = information.dwFileAttributes & KeptAttributes;
        save->targetExists = true;
        // Where the system cannot name the real file, the path as given is replaced.
        if (wchar_t* real = FinalPathOf(file)) {
            SafeFree(site->target);
            site->target = real;
        }
    }
    CloseHandle(file);
    return error;
}

// Opens a binary stream on the new file's handle (the save writes its own line ends); null when
// that fails (the handle is then closed).
FILE* StreamOn(HANDLE file)
{
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

// Moves the temporary file to the target, where no file is.
int MoveToTarget(const SaveSite* site)
{
    if (int error = InjectedFault(SaveStep::Move)) {
        return error;
    }
    return MoveFileExW(site->temporary, site->target, MOVEFILE_WRITE_THROUGH) ? 0 : FailedCallError();
}

// Asks whether the target can be taken away now: no program holds it open without sharing it.
int ProbeTarget(const SaveSite* site)
{
    if (int error = InjectedFault(SaveStep::Probe)) {
        return error;
    }
    HANDLE probe = CreateFileW(site->target, DELETE, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return FailedCallError();
    }
    CloseHandle(probe);
    return 0;
}

// The system's replace, which keeps the old file's security and creation time.
int ReplaceTarget(const SaveSite* site)
{
    if (int error = InjectedFault(SaveStep::Replace)) {
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            DeleteFileW(site->target);  // as the system's replace leaves it when it fails so
            SetLastError(static_cast<DWORD>(error));
        }
        return error;
    }
    return ReplaceFileW(site->target, site->temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : FailedCallError();
}

// True when the file cannot even be looked at because it is being deleted (the system answers
// "access denied" for such a file until its last handle is closed).
bool IsBeingDeleted(const wchar_t* path)
{
    return path != nullptr && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr, nullptr, 0};
    if (target[0] == '\0') {
        return ERROR_INVALID_NAME;
    }
    wchar_t* wide = WidePath(target);
    if (wide == nullptr) {
        return ERROR_INVALID_NAME;
    }
    save->site->target = FullWidePath(wide);
    SafeFree(wide);
    if (save->site->target == nullptr) {
        return FailedCallError();
    }
    return ExamineTarget(save);
}

int CreateTemporaryFile(SaveFile* save, int attempt)
{
    SaveSite* site = save->site;
    wchar_t suffix[16];
    std::swprintf(suffix, sizeof(suffix) / sizeof(suffix[0]), L".%d.tmp", attempt + 1);
    wchar_t* name = WidePathWithSuffix(site->target, suffix);
    site->temporary = FullWidePath(name);  // the \\?\ form when the suffix makes it long
    SafeFree(name);
    if (site->temporary == nullptr) {
        return FailedCallError();
    }
    int error = InjectedFault(SaveStep::Create);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (error == 0) {
        file = CreateFileW(site->temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        error = file == INVALID_HANDLE_VALUE ? FailedCallError() : 0;
    }
    if (error == 0) {
        save->stream = StreamOn(file);
        if (save->stream == nullptr) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            DeleteFileW(site->temporary);
        }
    }
    if (error != 0) {
        SafeFree(site->temporary);
        site->temporary = nullptr;
    }
    return error;
}

bool NameWasTaken(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int SyncToDisk(FILE* stream)
{
    if (int error = InjectedFault(SaveStep::Sync)) {
        return error;
    }
    return _commit(_fileno(stream)) == 0 ? 0 : FailedCallError();
}

int PutInPlace(SaveFile* save)
{
    const SaveSite* site = save->site;
    if (!save->targetExists) {
        return MoveToTarget(site);
    }
    // A replace that took the old file away but could not move the new one in (now or on an
    // earlier try): the new file is the only copy left, and goes where the old one was.
    if (NothingAt(site->target)) {
        int error = MoveToTarget(site);
        save->targetLost = error != 0;
        return error;
    }
    // The attributes go on before the replace, so the file appears with them whatever the
    // system's replace keeps.
    if (site->keeps != 0) {
        if (int error = InjectedFault(SaveStep::Keep)) {
            return error;
        }
        if (!SetFileAttributesW(site->temporary, site->keeps)) {
            return FailedCallError();
        }
    }
    if (int error = ProbeTarget(site)) {
        return error;
    }
    int error = ReplaceTarget(site);
    if (error != 0 && NothingAt(site->target)) {
        error = MoveToTarget(site);
        save->targetLost = error != 0;
    }
    return error;
}

bool RefusalMayPass(const SaveFile* save, int error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return true;
    case ERROR_ACCESS_DENIED:
        return IsBeingDeleted(save->site->target) || IsBeingDeleted(save->site->temporary);
    default:
        return false;
    }
}

void RemoveTemporaryFile(SaveFile* save)
{
    if (save->site != nullptr && save->site->temporary != nullptr) {
        DeleteFileW(save->site->temporary);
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
    return "\r\n";  // as the game's own files and a text-mode write have it
}

int GenericWriteFault()
{
    return ERROR_WRITE_FAULT;
}

int SystemError()
{
    return static_cast<int>(GetLastError());
}

void SetSystemError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}
