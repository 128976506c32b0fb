// The system calls of a save on Windows, all through the wide calls with full paths (in the
// \\?\ form when long), so that a game folder of any name and length can be saved in. A link at
// the target is followed to the file it names (GetFinalPathNameByHandleW), and that file is the
// one replaced. The new file takes the old one's place with one rename (MoveFileExW), which
// NTFS makes in one step; the hidden, system, archive and not-indexed attributes go on the new
// file first, since a rename carries only the new file's own. The temporary file stays open
// under a handle that shares it with everyone but a sweep of another save, until it is renamed.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cwchar>

#include "settings/file_fault.h"
#include "settings/save_file_system.h"
#include "settings/settings.h"
#include "settings/wide_path.h"

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    wchar_t* target;     // full path of the file to replace
    wchar_t* temporary;  // full path of the temporary file, or null before one is created
    HANDLE hold;         // the temporary file held open until the save ends, or invalid
    DWORD keeps;         // the old file's attributes that the new file takes over
};

namespace {

// What the new file takes over from the old: how it is shown and archived, never read-only.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Reading a file while no other program may write it; a rename over it stays possible.
constexpr DWORD ShareWithReadersOnly = FILE_SHARE_READ | FILE_SHARE_DELETE;

// The temporary name of a save: the target's name, this text, 16 hexadecimal digits, ".tmp".
constexpr wchar_t TemporaryInfix[] = L".setup-";
constexpr wchar_t TemporarySuffix[] = L".tmp";
constexpr size_t TemporaryDigits = 16;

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

// The path of the file the open handle reaches, every link followed; null (with the system's
// error set) when the system cannot tell.
wchar_t* FinalPathOf(HANDLE file)
{
    if (InjectedFault(FileStep::Resolve) != 0) {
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

// The full path of the text followed by the suffix, in the \\?\ form when that makes it long;
// null with the system's error set when the system cannot make one.
wchar_t* FullPathWithSuffix(const wchar_t* text, const wchar_t* suffix)
{
    wchar_t* name = WidePathWithSuffix(text, suffix);
    wchar_t* full = FullWidePath(name);
    SafeFree(name);
    return full;
}

// Refuses what a save must not replace: a folder and a read-only file.
int RefuseUnwritable(DWORD attributes)
{
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ? ERROR_ACCESS_DENIED : 0;
}

// Opens the file at the path with the access, sharing and flags asked for: 0 with *file open, 0
// with *file invalid when nothing is there, or the error (then *file is invalid too).
int OpenIfThere(const wchar_t* path, DWORD access, DWORD share, DWORD flags, HANDLE* file)
{
    *file = CreateFileW(path, access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (*file != INVALID_HANDLE_VALUE) {
        return 0;
    }
    int error = FailedCallError();
    return MeansNothingThere(error) ? 0 : error;
}

// The open file's information: 0, or "access denied" for a folder or a read-only file, which a
// save must not replace, or the error.
int ExamineOpenFile(HANDLE file, BY_HANDLE_FILE_INFORMATION* information)
{
    return GetFileInformationByHandle(file, information) ? RefuseUnwritable(information->dwFileAttributes)
                                                         : FailedCallError();
}

// Looks at the file the full path reaches (a link followed): refuses a folder and a read-only
// file, keeps its attributes and replaces site->target by the real file's path. Nothing there
// (also a link to nowhere, which a new file then replaces) is no error.
int ExamineTarget(SaveFile* save)
{
    SaveSite* site = save->site;
    if (int error = InjectedFault(FileStep::Examine, site->target)) {
        return error;
    }
    // Asking for the attributes only is not refused by another program's sharing mode.
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(site->target, FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_BACKUP_SEMANTICS, &file);
    if (file == INVALID_HANDLE_VALUE) {
        return error;
    }
    BY_HANDLE_FILE_INFORMATION information;
    error = ExamineOpenFile(file, &information);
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

// The length of the folder part of the full path (up to its last backslash).
size_t FolderLength(const wchar_t* path)
{
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    return slash == nullptr ? 0 : static_cast<size_t>(slash - path);
}

// True when name is a temporary name of a save of the file called target.
bool IsTemporaryNameOf(const wchar_t* name, const wchar_t* target)
{
    const size_t targetLength = std::wcslen(target);
    const size_t infixLength = std::wcslen(TemporaryInfix);
    const size_t suffixLength = std::wcslen(TemporarySuffix);
    if (std::wcslen(name) != targetLength + infixLength + TemporaryDigits + suffixLength ||
        std::wcsncmp(name, target, targetLength) != 0 ||
        std::wcsncmp(name + targetLength, TemporaryInfix, infixLength) != 0 ||
        std::wcscmp(name + targetLength + infixLength + TemporaryDigits, TemporarySuffix) != 0) {
        return false;
    }
    return std::wcsspn(name + targetLength + infixLength, L"0123456789abcdef") >= TemporaryDigits;
}

// Removes the file when no process has it open: the system grants a handle that shares nothing
// only then, and the file goes when that handle is closed.
void RemoveIfUnheld(const wchar_t* path)
{
    if (PathRefused(path) != 0) {
        return;
    }
    HANDLE file = CreateFileW(path, DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

// Asks whether the target can be taken away now: no program holds it open without sharing it.
int ProbeTarget(const SaveSite* site)
{
    if (int error = InjectedFault(FileStep::Probe, site->target)) {
        return error;
    }
    HANDLE probe = CreateFileW(site->target, DELETE, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return FailedCallError();
    }
    CloseHandle(probe);
    return 0;
}

// Gives the temporary file the old file's attributes, so that it appears with them.
int KeepAttributes(const SaveSite* site)
{
    if (site->keeps == 0) {
        return 0;
    }
    if (int error = InjectedFault(FileStep::Keep, site->temporary)) {
        return error;
    }
    return SetFileAttributesW(site->temporary, site->keeps) ? 0 : FailedCallError();
}

// The fingerprint of the open file's bytes, read to its end.
int FingerprintOf(HANDLE file, FileFingerprint* fingerprint)
{
    *fingerprint = EmptyFingerprint();
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
            return FailedCallError();
        }
        if (got == 0) {
            return 0;
        }
        AddToFingerprint(fingerprint, buffer, got);
    }
}

// True when the file cannot even be looked at because it is being deleted (the system answers
// "access denied" for such a file until its last handle is closed).
bool IsBeingDeleted(const wchar_t* path)
{
    return path != nullptr && PathRefused(path) == 0 && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_ACCESS_DENIED;
}

// True when a writable file is at the path: a rename over it that was refused with "access
// denied" was refused because another program has it open.
bool IsWritableFile(const wchar_t* path)
{
    DWORD attributes = PathRefused(path) == 0 ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && RefuseUnwritable(attributes) == 0;
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr, nullptr, INVALID_HANDLE_VALUE, 0};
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

void SweepStaleTemporaries(SaveFile* save)
{
    const wchar_t* target = save->site->target;
    const size_t folderLength = FolderLength(target);
    wchar_t* pattern = folderLength > 0 ? FullPathWithSuffix(target, L".setup-*.tmp") : nullptr;
    if (pattern == nullptr) {
        return;
    }
    if (InjectedFault(FileStep::Sweep, pattern) != 0) {
        SafeFree(pattern);
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    SafeFree(pattern);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const size_t size = folderLength + 2 + MAX_PATH;
    auto* name = static_cast<wchar_t*>(SafeMalloc(size * sizeof(wchar_t)));
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            IsTemporaryNameOf(found.cFileName, target + folderLength + 1)) {
            std::swprintf(name, size, L"%.*ls\\%ls", static_cast<int>(folderLength), target, found.cFileName);
            if (wchar_t* path = FullWidePath(name)) {
                RemoveIfUnheld(path);
                SafeFree(path);
            }
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    SafeFree(name);
}

int CreateTemporaryFile(SaveFile* save, uint64_t number)
{
    SaveSite* site = save->site;
    wchar_t suffix[40];
    std::swprintf(suffix, sizeof(suffix) / sizeof(suffix[0]), L"%ls%016llx%ls", TemporaryInfix,
                  static_cast<unsigned long long>(number), TemporarySuffix);
    site->temporary = FullPathWithSuffix(site->target, suffix);
    if (site->temporary == nullptr) {
        return FailedCallError();
    }
    int error = InjectedFault(FileStep::Create, site->temporary);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (error == 0) {
        file = CreateFileW(site->temporary, GENERIC_WRITE, ShareWithReadersOnly, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        error = file == INVALID_HANDLE_VALUE ? FailedCallError() : 0;
    }
    // The second handle keeps the file from a sweep once the stream is closed; it shares
    // everything else, the rename included.
    if (error == 0) {
        site->hold = CreateFileW(site->temporary, FILE_READ_DATA, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        error = site->hold == INVALID_HANDLE_VALUE ? FailedCallError() : 0;
        if (error != 0) {
            CloseHandle(file);
            DeleteFileW(site->temporary);
        }
    }
    if (error == 0) {
        save->stream = StreamOn(file);
        if (save->stream == nullptr) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            DeleteFileW(site->temporary);
        }
    }
    if (error != 0) {
        if (site->hold != INVALID_HANDLE_VALUE) {
            CloseHandle(site->hold);
            site->hold = INVALID_HANDLE_VALUE;
        }
        SafeFree(site->temporary);
        site->temporary = nullptr;
    }
    return error;
}

bool NameWasTaken(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

uint64_t TemporaryNameNoise()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
           GetTickCount64();
}

int SyncToDisk(FILE* stream)
{
    if (int error = InjectedFault(FileStep::Sync)) {
        return error;
    }
    return _commit(_fileno(stream)) == 0 ? 0 : FailedCallError();
}

int ReadTarget(const SaveFile* save, FileFingerprint* fingerprint, bool* present)
{
    *present = false;
    if (int error = InjectedFault(FileStep::Check, save->site->target)) {
        return error;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(save->site->target, GENERIC_READ, ShareWithReadersOnly, FILE_FLAG_SEQUENTIAL_SCAN, &file);
    if (file == INVALID_HANDLE_VALUE) {
        return error;
    }
    *present = true;
    BY_HANDLE_FILE_INFORMATION information;
    error = ExamineOpenFile(file, &information);
    if (error == 0) {
        error = FingerprintOf(file, fingerprint);
    }
    CloseHandle(file);
    return error;
}

int ReadyToPutInPlace(SaveFile* save)
{
    const SaveSite* site = save->site;
    if (int error = KeepAttributes(site)) {
        return error;
    }
    // A target that another program removed meanwhile leaves the way free.
    if (save->targetExists) {
        int error = ProbeTarget(site);
        if (error != 0 && !MeansNothingThere(error)) {
            return error;
        }
    }
    return 0;
}

int PutInPlace(SaveFile* save, bool replace)
{
    const SaveSite* site = save->site;
    if (int error = PathRefused(site->target)) {
        return error;
    }
    if (int error = InjectedFault(FileStep::Replace, site->temporary)) {
        return error;
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(site->temporary, site->target, flags) ? 0 : FailedCallError();
}

void SyncTargetFolder(SaveFile*)
{
    // MOVEFILE_WRITE_THROUGH has put the rename on the disk.
}

bool RefusalMayPass(const SaveFile* save, int error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return true;
    case ERROR_ACCESS_DENIED:
        // A rename over a file that another program has open is refused so, as is one over a
        // file being deleted; a read-only file or a folder at the target is no passing hold.
        return IsWritableFile(save->site->target) || IsBeingDeleted(save->site->target);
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
    SaveSite* site = save->site;
    if (site == nullptr) {
        return;
    }
    if (site->hold != INVALID_HANDLE_VALUE) CloseHandle(site->hold);
    if (site->target != nullptr) SafeFree(site->target);
    if (site->temporary != nullptr) SafeFree(site->temporary);
    SafeFree(site);
}

const char* SaveLineEnd()
{
    return "\r\n";  // as the game's own files and a text-mode write have it
}

int GenericWriteFault()
{
    return ERROR_WRITE_FAULT;
}

int FileInUseError()
{
    return ERROR_SHARING_VIOLATION;
}

int SystemError()
{
    return static_cast<int>(GetLastError());
}

void SetSystemError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}
