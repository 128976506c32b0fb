// The system calls of a save on Windows, all through the wide calls with full paths (in the
// \\?\ form when long), so that a game folder of any name and length can be saved in. A link at
// the target is followed to the file it names (GetFinalPathNameByHandleW), and that file is the
// one replaced. The new file takes the old one's place with one rename (MoveFileExW), which
// NTFS makes in one step; the hidden, system, archive and not-indexed attributes go on the new
// file first, since a rename carries only the new file's own. The temporary file stays open and
// locked (LockFileEx) until the save ends, so that no other save sweeps it away. Copies of the
// tool take turns at the look and the rename through the lock of a turn file beside the real
// file. Byte-range locks reach every process that reaches the file, from any session or, over a
// share, any machine (under Wine, from any prefix, where share modes and named objects do not),
// and the system lets them go when a holder ends in any way.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "files/fatal.h"
#include "files/file_fault.h"
#include "files/save_file_system.h"
#include "files/temporary_name.h"
#include "files/wide_path.h"

namespace {

// Which file a look read, and as it was: its volume and file index, its length and the times of
// its last write and last change, or none. Another program's rename over it or removal changes
// the first, a write in place the others.
struct FileIdentity {
    bool present;
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    DWORD lengthHigh;
    DWORD lengthLow;
    FILETIME written;
    LARGE_INTEGER changed;
};

}  // namespace

// Where this save writes: the real file (a link at the target followed) and the temporary file.
struct SaveSite {
    wchar_t* target;     // full path of the file to replace
    wchar_t* temporary;  // full path of the temporary file, or null before one is created
    HANDLE writing;      // the temporary file open for writing, or invalid
    HANDLE hold;         // the temporary file, locked until the save ends, or invalid
    wchar_t* turnPath;   // full path of the turn file, or null before the turn is first tried
    HANDLE turn;         // the turn file, open (and locked once the turn is had), or invalid
    HANDLE look;         // the file the last look read, still open and denying writers, or invalid
    DWORD keeps;         // the old file's attributes that the new file takes over
    FileIdentity read;   // the file the last look read
};

namespace {

// What the new file takes over from the old: how it is shown and archived, never read-only.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Reading a file while no other program may write it; a rename over it stays possible.
constexpr DWORD ShareWithReadersOnly = FILE_SHARE_READ | FILE_SHARE_DELETE;

// Bytes a single WriteFile call is given at most.
constexpr size_t LargestWrite = 1u << 30;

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

// Replaces site->target by the path of the file the open handle reaches, when the system can
// name it; otherwise the path as given stays.
void TakeFinalPath(SaveSite* site, HANDLE file)
{
    if (InjectedFault(FileStep::Resolve, site->target) != 0) {
        return;
    }
    if (wchar_t* real = FinalPathOf(file)) {
        SafeFree(site->target);
        site->target = real;
    }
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

// The identity of the open file, whose information is given: 0, or the error.
int IdentityOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& information, FileIdentity* identity)
{
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof(times))) {
        return FailedCallError();
    }
    *identity = FileIdentity{true,
                             information.dwVolumeSerialNumber,
                             information.nFileIndexHigh,
                             information.nFileIndexLow,
                             information.nFileSizeHigh,
                             information.nFileSizeLow,
                             information.ftLastWriteTime,
                             times.ChangeTime};
    return 0;
}

// True when both are the same file, unchanged, or both none.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.present == b.present &&
           (!a.present || (a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow &&
                           a.lengthHigh == b.lengthHigh && a.lengthLow == b.lengthLow &&
                           CompareFileTime(&a.written, &b.written) == 0 &&
                           a.changed.QuadPart == b.changed.QuadPart));
}

// True when both open files are one file.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// True when the path still leads to the open file: it was neither removed (nor is being removed)
// nor replaced since it was opened.
bool StillNamed(HANDLE file, const wchar_t* path)
{
    HANDLE named = CreateFileW(path, FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION open;
    BY_HANDLE_FILE_INFORMATION byName;
    const bool same = GetFileInformationByHandle(file, &open) && GetFileInformationByHandle(named, &byName) &&
                      SameFile(open, byName);
    CloseHandle(named);
    return same;
}

// Where the lock of LockedByte lies, for LockFileEx and UnlockFileEx.
OVERLAPPED LockedByteAt()
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(LockedByte);
    at.OffsetHigh = static_cast<DWORD>(LockedByte >> 32);
    return at;
}

// One try at the exclusive lock of LockedByte through the open handle (opened for writing, as a
// lock that keeps other writers out must be): 0, ERROR_LOCK_VIOLATION while another handle holds
// it, in this process or any other, or the error.
int LockHandleByte(HANDLE file)
{
    OVERLAPPED at = LockedByteAt();
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ? 0
                                                                                              : FailedCallError();
}

// Lets the lock of LockedByte go before the handle is closed, as the system asks, so that the
// next holder need not wait for the system to clear it.
void UnlockHandleByte(HANDLE file)
{
    OVERLAPPED at = LockedByteAt();
    UnlockFileEx(file, 0, 1, 0, &at);
}

// The length of the open file; -1 when the system cannot tell.
long long LengthOf(HANDLE file)
{
    LARGE_INTEGER length{};
    return GetFileSizeEx(file, &length) ? length.QuadPart : -1;
}

// Asks the system to remove the open file once its handle is closed.
bool MarkForRemoval(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

// Finds where the save creates the target that is not there: the path itself, or, for a link to
// a file that does not exist yet (a linked folder not filled yet, say), the file the link names,
// so that the new file is made there and the link stays. The system names where a link leads
// only for an open file, so the file is made for a moment, shared with nobody and removed at
// once: made new and gone when its handle closes, also should the tool be ended meanwhile; a
// link that the system follows only when it makes a file (Wine's Unix links) is followed so,
// and the file it made is removed unless another program put bytes in it meanwhile (a file that
// another program made there since the look is left alone; one made between the two calls of
// the fallback cannot be told from the save's own). A missing folder on
// the way gives the system's reason.
int ResolveAbsentTarget(SaveSite* site)
{
    if (int error = InjectedFault(FileStep::Resolve, site->target)) {
        return error;
    }
    HANDLE file = CreateFileW(site->target, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const int error = FailedCallError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return error;
        }
        // A name is there: a file another program made since the look (its own, never removed),
        // or a link that leads nowhere when opened, through which the file is made (Wine says
        // "already exists" for such a link even when it made the file, so that answer cannot
        // tell the two apart; a file that opens now can).
        file = CreateFileW(site->target, FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            file = CreateFileW(site->target, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                return FailedCallError();
            }
            // Made by this call, unless another program made it between the two calls; bytes in
            // it are surely another program's.
            if (LengthOf(file) == 0) {
                MarkForRemoval(file);
            }
        }
    }
    if (wchar_t* real = FinalPathOf(file)) {
        SafeFree(site->target);
        site->target = real;
    }
    CloseHandle(file);
    return 0;
}

// Looks at the file the full path reaches (a link followed): refuses a folder and a read-only
// file, keeps its attributes and replaces site->target by the real file's path. Nothing there
// is no error: site->target then is where the new file is to be made.
int ExamineTarget(SaveFile* save)
{
    SaveSite* site = save->site;
    if (int error = InjectedFault(FileStep::Examine, site->target)) {
        return error;
    }
    // Asking for the attributes only is not refused by another program's sharing mode.
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(site->target, FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_BACKUP_SEMANTICS, &file);
    if (error != 0) {
        return error;
    }
    if (file == INVALID_HANDLE_VALUE) {
        return ResolveAbsentTarget(site);
    }
    BY_HANDLE_FILE_INFORMATION information;
    error = ExamineOpenFile(file, &information);
    if (error == 0) {
        site->keeps = information.dwFileAttributes & KeptAttributes;
        save->targetExists = true;
        TakeFinalPath(site, file);
    }
    CloseHandle(file);
    return error;
}

// The length of the folder part of the full path (up to its last backslash).
size_t FolderLength(const wchar_t* path)
{
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    return slash == nullptr ? 0 : static_cast<size_t>(slash - path);
}

// True when two paths name the same place, in any letter case, with or without the \\?\ form.
bool SamePath(const wchar_t* a, const wchar_t* b)
{
    const wchar_t* extended = L"\\\\?\\";
    if (std::wcsncmp(a, extended, 4) == 0) a += 4;
    if (std::wcsncmp(b, extended, 4) == 0) b += 4;
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The final path of the folder at the full path; null when the system cannot name it.
wchar_t* FinalFolderPath(const wchar_t* folder)
{
    HANDLE handle = CreateFileW(folder, FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    wchar_t* path = FinalPathOf(handle);
    CloseHandle(handle);
    return path;
}

// True when the open file is the folder's entry itself, as its handle shows: not a file elsewhere
// that a link there names.
bool IsEntryItself(HANDLE file, const wchar_t* entry)
{
    wchar_t* reached = FinalPathOf(file);
    const bool itself = reached != nullptr && SamePath(reached, entry);
    if (reached != nullptr) {
        SafeFree(reached);
    }
    return itself;
}

// Removes the candidate when it is a regular file of the folder itself, as the handle that
// removes it shows (neither a folder nor a link, and the file the handle reaches is that
// folder's entry), whose lock this sweep gets: a live save holds its temporary file locked,
// wherever it runs. The entry is checked once the lock is had, since a save renames its file
// away before it lets the lock go. True when it was removed.
bool RemoveIfUnheld(const wchar_t* path, const wchar_t* entry)
{
    if (PathRefused(path) != 0) {
        return false;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool removed = false;
    if (GetFileInformationByHandle(file, &information) &&
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        LockHandleByte(file) == 0) {
        removed = IsEntryItself(file, entry) && StillNamed(file, path) && MarkForRemoval(file);
        UnlockHandleByte(file);
    }
    CloseHandle(file);
    return removed;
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

// True when the error says the file system keeps no such thing as the one asked for (a FAT file
// system through FUSE under Wine refuses attributes so).
bool NotSupported(int error)
{
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

// Gives the temporary file the old file's attributes, so that it appears with them; a file
// system that keeps no attributes takes the new file as it is.
int KeepAttributes(const SaveSite* site)
{
    if (site->keeps == 0) {
        return 0;
    }
    int error = InjectedFault(FileStep::Keep, site->temporary);
    if (error == 0 && !SetFileAttributesW(site->temporary, site->keeps)) {
        error = FailedCallError();
    }
    return NotSupported(error) ? 0 : error;
}

// The fingerprint of the open file's bytes, read to its end.
int FingerprintOfFile(HANDLE file, FileFingerprint* fingerprint)
{
    FingerprintTaking taking;
    StartFingerprint(&taking);
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
            return FailedCallError();
        }
        if (got == 0) {
            *fingerprint = FingerprintTaken(taking);
            return 0;
        }
        AddToFingerprint(&taking, buffer, got);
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

// Closes the handle when it is open, and marks it closed.
void CloseIfOpen(HANDLE& handle)
{
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
}

// Locks the new temporary file against other saves' sweeps: 0, also where the file system keeps
// no locks; ERROR_FILE_EXISTS when a sweep took the file between its creation and the lock (the
// sweep holds the lock, or the name no longer leads to the file), so that another name is tried;
// or the error of the lock, which is never taken for a taken name.
int LockTemporary(const SaveSite* site)
{
    int error = InjectedFault(FileStep::Hold, site->temporary);
    if (error == 0) {
        error = LockHandleByte(site->hold);
    }
    if (error == ERROR_LOCK_VIOLATION || (error == 0 && !StillNamed(site->hold, site->temporary))) {
        return ERROR_FILE_EXISTS;
    }
    return LocksUnsupported(error) ? 0 : error;
}

// Lets the temporary file's lock go and closes its holding handle.
void ReleaseTemporary(SaveSite* site)
{
    if (site->hold != INVALID_HANDLE_VALUE) {
        UnlockHandleByte(site->hold);
    }
    CloseIfOpen(site->hold);
}

}  // namespace

int OpenSaveSite(SaveFile* save, const char* target)
{
    save->site = static_cast<SaveSite*>(SafeMalloc(sizeof(SaveSite)));
    *save->site = SaveSite{nullptr,
                           nullptr,
                           INVALID_HANDLE_VALUE,
                           INVALID_HANDLE_VALUE,
                           nullptr,
                           INVALID_HANDLE_VALUE,
                           INVALID_HANDLE_VALUE,
                           0,
                           FileIdentity{}};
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
    auto* folder = static_cast<wchar_t*>(SafeMalloc((folderLength + 2) * sizeof(wchar_t)));
    std::swprintf(folder, folderLength + 2, L"%.*ls\\", static_cast<int>(folderLength), target);
    wchar_t* realFolder = FinalFolderPath(folder);
    SafeFree(folder);
    WIN32_FIND_DATAW found;
    HANDLE search = realFolder != nullptr ? FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
    SafeFree(pattern);
    if (search != INVALID_HANDLE_VALUE) {
        const size_t size = folderLength + 2 + MAX_PATH;
        const size_t realSize = std::wcslen(realFolder) + 2 + MAX_PATH;
        auto* name = static_cast<wchar_t*>(SafeMalloc(size * sizeof(wchar_t)));
        auto* entry = static_cast<wchar_t*>(SafeMalloc(realSize * sizeof(wchar_t)));
        // A drive's root has its backslash already (\\?\E:\), any other folder none.
        const size_t realLength = std::wcslen(realFolder);
        const wchar_t* separator = realLength > 0 && realFolder[realLength - 1] == L'\\' ? L"" : L"\\";
        int removed = 0;
        do {
            if (IsTemporaryNameOf(found.cFileName, target + folderLength + 1)) {
                std::swprintf(name, size, L"%.*ls\\%ls", static_cast<int>(folderLength), target, found.cFileName);
                std::swprintf(entry, realSize, L"%ls%ls%ls", realFolder, separator, found.cFileName);
                if (wchar_t* path = FullWidePath(name)) {
                    removed += RemoveIfUnheld(path, entry) ? 1 : 0;
                    SafeFree(path);
                }
            }
        } while (removed < SweepLimit && FindNextFileW(search, &found));
        FindClose(search);
        SafeFree(name);
        SafeFree(entry);
    }
    if (realFolder != nullptr) {
        SafeFree(realFolder);
    }
}

int CreateTemporaryFile(SaveFile* save, uint64_t number)
{
    SaveSite* site = save->site;
    wchar_t suffix[TemporaryEndingSize];
    TemporaryEndingOf(number, suffix);
    site->temporary = FullPathWithSuffix(site->target, suffix);
    if (site->temporary == nullptr) {
        return FailedCallError();
    }
    int error = InjectedFault(FileStep::Create, site->temporary);
    if (error == 0) {
        site->writing = CreateFileW(site->temporary, GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        error = site->writing == INVALID_HANDLE_VALUE ? FailedCallError() : 0;
    }
    // The second handle holds the lock that keeps the file from a sweep, also once the writing
    // one is closed; it shares everything, the rename included. A file a sweep is removing
    // cannot be opened again: its name was taken.
    if (error == 0) {
        site->hold = CreateFileW(site->temporary, GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
        if (site->hold == INVALID_HANDLE_VALUE) {
            error = FailedCallError();
            error = IsBeingDeleted(site->temporary) ? ERROR_FILE_EXISTS : error;
        } else {
            error = LockTemporary(site);
        }
        if (error != 0) {
            CloseIfOpen(site->writing);
            if (!NameWasTaken(error)) {
                DeleteFileW(site->temporary);  // a file that a sweep took is the sweep's to remove
            }
        }
    }
    if (error != 0) {
        ReleaseTemporary(site);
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

int WriteTemporary(SaveFile* save, const char* bytes, size_t count)
{
    if (int error = InjectedFault(FileStep::Write)) {
        return error;
    }
    while (count > 0) {
        const DWORD part = static_cast<DWORD>(count < LargestWrite ? count : LargestWrite);
        DWORD written = 0;
        if (!WriteFile(save->site->writing, bytes, part, &written, nullptr)) {
            return FailedCallError();
        }
        if (written == 0) {
            return ERROR_DISK_FULL;  // a write that takes nothing found no room
        }
        bytes += written;
        count -= written;
    }
    return 0;
}

int SyncTemporary(SaveFile* save)
{
    if (int error = InjectedFault(FileStep::Sync)) {
        return error;
    }
    return FlushFileBuffers(save->site->writing) ? 0 : FailedCallError();
}

int CloseTemporary(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site == nullptr || site->writing == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const BOOL closed = CloseHandle(site->writing);
    const int error = closed ? 0 : FailedCallError();
    site->writing = INVALID_HANDLE_VALUE;
    return error != 0 ? error : InjectedFault(FileStep::Close);
}

int OpenTurnFile(SaveFile* save)
{
    SaveSite* site = save->site;
    if (site->turnPath == nullptr) {
        wchar_t suffix[TurnFileSuffix.size() + 1];
        *PutLetters(TurnFileSuffix, suffix) = L'\0';
        site->turnPath = FullPathWithSuffix(site->target, suffix);
        if (site->turnPath == nullptr) {
            return FailedCallError();
        }
    }
    if (int error = InjectedFault(FileStep::Lock, site->turnPath)) {
        return error;
    }
    site->turn = CreateFileW(site->turnPath, GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (site->turn != INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int error = FailedCallError();
    // The holder before is removing it: the next try makes it anew.
    return error == ERROR_ACCESS_DENIED && IsBeingDeleted(site->turnPath) ? FileInUseError() : error;
}

int LockTurnFile(SaveFile* save)
{
    const int error = LockHandleByte(save->site->turn);
    return error == ERROR_LOCK_VIOLATION ? FileInUseError() : error;
}

bool TurnFileStillNamed(const SaveFile* save)
{
    return StillNamed(save->site->turn, save->site->turnPath);
}

void ReleaseTurnFile(SaveFile* save, bool remove)
{
    SaveSite* site = save->site;
    if (site->turn == INVALID_HANDLE_VALUE) {
        return;
    }
    if (remove) {
        MarkForRemoval(site->turn);
    }
    UnlockHandleByte(site->turn);
    CloseIfOpen(site->turn);
}

bool LocksUnsupported(int error)
{
    return NotSupported(error);  // a file system that keeps no locks refuses them as any other thing
}

int ReadTarget(SaveFile* save, FileFingerprint* fingerprint, bool* present)
{
    SaveSite* site = save->site;
    *present = false;
    site->read = FileIdentity{};
    CloseIfOpen(site->look);
    if (int error = InjectedFault(FileStep::Check, site->target)) {
        return error;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(site->target, GENERIC_READ, ShareWithReadersOnly, FILE_FLAG_SEQUENTIAL_SCAN, &file);
    if (file == INVALID_HANDLE_VALUE) {
        return error;
    }
    *present = true;
    BY_HANDLE_FILE_INFORMATION information;
    error = ExamineOpenFile(file, &information);
    if (error == 0) {
        error = IdentityOf(file, information, &site->read);
    }
    if (error == 0) {
        error = FingerprintOfFile(file, fingerprint);
    }
    // Kept open, denying writers, through the confirmation up to the rename: no write in place
    // can land in between.
    if (error == 0) {
        site->look = file;
    } else {
        CloseHandle(file);
    }
    return error;
}

int TargetIsStillRead(const SaveFile* save, bool* same)
{
    const SaveSite* site = save->site;
    if (int error = InjectedFault(FileStep::Confirm, site->target)) {
        return error;
    }
    // The file the name leads to now, as it is now; while the look's handle keeps writers out, a
    // change can only be another file put there or the file's removal (or, where the writer's
    // system keeps no share modes of this one, a write that changed its length or times).
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(site->target, FILE_READ_ATTRIBUTES, ShareAll,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, &file);
    FileIdentity now{};
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        error = GetFileInformationByHandle(file, &information) ? IdentityOf(file, information, &now)
                                                                : FailedCallError();
        CloseHandle(file);
    } else if (error == ERROR_ACCESS_DENIED && IsBeingDeleted(site->target)) {
        error = 0;  // removed, and gone once the look lets go
    }
    *same = SameIdentity(now, site->read);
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
    SaveSite* site = save->site;
    // Windows refuses a rename over a file that is open, the look's handle included: it goes
    // last, so that only the rename call itself lies between it and the rename.
    CloseIfOpen(site->look);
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
    CloseIfOpen(site->writing);
    ReleaseTemporary(site);
    CloseIfOpen(site->look);
    ReleaseTurnFile(save, false);
    if (site->target != nullptr) SafeFree(site->target);
    if (site->temporary != nullptr) SafeFree(site->temporary);
    if (site->turnPath != nullptr) SafeFree(site->turnPath);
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
