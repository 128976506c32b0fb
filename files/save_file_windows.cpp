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
#include "files/save_turn.h"
#include "files/wide_path.h"

const SystemFile NoFile = INVALID_HANDLE_VALUE;

namespace {

// What the new file takes over from the old: how it is shown and archived, never read-only.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Reading a file while no other program may write it; a rename over it stays possible.
constexpr DWORD ShareWithReadersOnly = FILE_SHARE_READ | FILE_SHARE_DELETE;

// Bytes a single WriteFile or ReadFile call is given at most.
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

// Where the lock of LockedByte lies, for LockFileEx and UnlockFileEx.
OVERLAPPED LockedByteAt()
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(LockedByte);
    at.OffsetHigh = static_cast<DWORD>(LockedByte >> 32);
    return at;
}

// Two halves of a number as one.
uint64_t Joined(DWORD high, DWORD low)
{
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

// The folder of the real target as the save names it and as the system names it (its final
// path, which a handle's final path is compared with), and the search of the save's pattern.
struct FolderListing {
    wchar_t* folder;      // the target's full path up to its last backslash, with the backslash
    wchar_t* realFolder;  // the folder's final path, ending in a backslash
    HANDLE search;
    WIN32_FIND_DATAW found;
    bool first;           // found holds the search's first name, not yet handed out
};

int FindTarget(SaveFile* save, const char* target)
{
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

wchar_t* PathWithEnding(const wchar_t* path, const wchar_t* ending)
{
    return FullPathWithSuffix(path, ending);
}

int IdentityOfOpen(HANDLE file, FileIdentity* identity)
{
    BY_HANDLE_FILE_INFORMATION information;
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(file, &information) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof(times))) {
        return FailedCallError();
    }
    *identity = FileIdentity{true,
                             information.dwVolumeSerialNumber,
                             Joined(information.nFileIndexHigh, information.nFileIndexLow),
                             Joined(information.nFileSizeHigh, information.nFileSizeLow),
                             static_cast<int64_t>(Joined(information.ftLastWriteTime.dwHighDateTime,
                                                         information.ftLastWriteTime.dwLowDateTime)),
                             times.ChangeTime.QuadPart};
    return 0;
}

int IdentityAtPath(const wchar_t* path, FileIdentity* identity)
{
    *identity = FileIdentity{};
    // Asking for the attributes only is refused by no other program's sharing mode.
    HANDLE file = INVALID_HANDLE_VALUE;
    int error = OpenIfThere(path, FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                            &file);
    if (file != INVALID_HANDLE_VALUE) {
        error = IdentityOfOpen(file, identity);
        CloseHandle(file);
        return error;
    }
    return error == ERROR_ACCESS_DENIED && IsBeingDeleted(path) ? 0 : error;  // removed, gone once let go
}

int LockByte(HANDLE file)
{
    OVERLAPPED at = LockedByteAt();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return 0;
    }
    const int error = FailedCallError();
    return error == ERROR_LOCK_VIOLATION ? FileInUseError() : error;
}

void UnlockByte(HANDLE file)
{
    // Let go before the handle is closed, as the system asks, so that the next holder need not
    // wait for the system to clear it.
    OVERLAPPED at = LockedByteAt();
    UnlockFileEx(file, 0, 1, 0, &at);
}

bool RemoveOpenFile(HANDLE file, const wchar_t*)
{
    return MarkForRemoval(file);
}

void RemovePath(const wchar_t* path)
{
    DeleteFileW(path);
}

int CloseFile(HANDLE& file)
{
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int error = CloseHandle(file) ? 0 : FailedCallError();
    file = INVALID_HANDLE_VALUE;
    return error;
}

int CreateNewFile(const SaveFile*, const wchar_t* path, HANDLE* file)
{
    *file = CreateFileW(path, GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                        nullptr);
    return *file == INVALID_HANDLE_VALUE ? FailedCallError() : 0;
}

int OpenHolder(const wchar_t* path, HANDLE, HANDLE* holder)
{
    // It shares everything, the rename included. A file a sweep is removing cannot be opened
    // again: its name was taken.
    *holder = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (*holder != INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int error = FailedCallError();
    return IsBeingDeleted(path) ? ERROR_FILE_EXISTS : error;
}

int KeepOnCreation(const SaveFile*)
{
    return 0;  // the attributes go on in the save's turn, just before the last look
}

uint64_t TemporaryNameNoise()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
           GetTickCount64();
}

int WriteSome(HANDLE file, const char* bytes, size_t count, size_t* written)
{
    const DWORD part = static_cast<DWORD>(count < LargestWrite ? count : LargestWrite);
    DWORD took = 0;
    if (!WriteFile(file, bytes, part, &took, nullptr)) {
        return FailedCallError();
    }
    if (took == 0) {
        return ERROR_DISK_FULL;  // a write that takes nothing found no room
    }
    *written = took;
    return 0;
}

int SyncFile(HANDLE file)
{
    return FlushFileBuffers(file) ? 0 : FailedCallError();
}

FolderListing* ListTemporaries(const SaveSite* site)
{
    const wchar_t* target = site->target;
    const size_t folderLength = FolderLength(target);
    if (folderLength == 0) {
        return nullptr;
    }
    auto* folder = static_cast<wchar_t*>(SafeMalloc((folderLength + 2) * sizeof(wchar_t)));
    std::swprintf(folder, folderLength + 2, L"%.*ls\\", static_cast<int>(folderLength), target);
    wchar_t* realFolder = FinalFolderPath(folder);
    wchar_t* pattern = realFolder != nullptr ? FullPathWithSuffix(target, L".setup-*.tmp") : nullptr;
    WIN32_FIND_DATAW found;
    HANDLE search = pattern != nullptr ? FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
    if (pattern != nullptr) SafeFree(pattern);
    if (search == INVALID_HANDLE_VALUE) {
        SafeFree(folder);
        if (realFolder != nullptr) SafeFree(realFolder);
        return nullptr;
    }
    // A drive's root has its backslash already (\\?\E:\), any other folder none.
    const size_t realLength = std::wcslen(realFolder);
    if (realLength == 0 || realFolder[realLength - 1] != L'\\') {
        wchar_t* withSeparator = WidePathWithSuffix(realFolder, L"\\");
        SafeFree(realFolder);
        realFolder = withSeparator;
    }
    auto* listing = static_cast<FolderListing*>(SafeMalloc(sizeof(FolderListing)));
    *listing = FolderListing{folder, realFolder, search, found, true};
    return listing;
}

const wchar_t* NextListedName(FolderListing* listing)
{
    if (!listing->first && !FindNextFileW(listing->search, &listing->found)) {
        return nullptr;
    }
    listing->first = false;
    return listing->found.cFileName;
}

wchar_t* ListedPath(const FolderListing* listing, const wchar_t* name)
{
    return FullPathWithSuffix(listing->folder, name);
}

bool IsListedEntry(const FolderListing* listing, const wchar_t* name, HANDLE file)
{
    wchar_t* entry = WidePathWithSuffix(listing->realFolder, name);
    const bool itself = IsEntryItself(file, entry);
    SafeFree(entry);
    return itself;
}

void CloseListing(FolderListing* listing)
{
    FindClose(listing->search);
    SafeFree(listing->folder);
    SafeFree(listing->realFolder);
    SafeFree(listing);
}

int OpenRegularFile(const wchar_t* path, HANDLE* file)
{
    if (int error = PathRefused(path)) {
        return error;
    }
    *file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (*file == INVALID_HANDLE_VALUE) {
        return FailedCallError();
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(*file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseFile(*file);
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

int OpenTurnFile(const wchar_t* path, HANDLE* file)
{
    *file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (*file != INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int error = FailedCallError();
    // The holder before is removing it: the next try makes it anew.
    return error == ERROR_ACCESS_DENIED && IsBeingDeleted(path) ? FileInUseError() : error;
}

bool LocksUnsupported(int error)
{
    return NotSupported(error);  // a file system that keeps no locks refuses them as any other thing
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

int OpenTargetForLook(const SaveSite* site, HANDLE* file)
{
    return OpenIfThere(site->target, GENERIC_READ, ShareWithReadersOnly, FILE_FLAG_SEQUENTIAL_SCAN, file);
}

int RefuseUnwritableOpen(const SaveSite*, HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information;
    return ExamineOpenFile(file, &information);
}

int ReadSome(HANDLE file, char* buffer, size_t size, size_t* got)
{
    DWORD read = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(size < LargestWrite ? size : LargestWrite), &read, nullptr)) {
        return FailedCallError();
    }
    *got = read;
    return 0;
}

int PutInPlace(SaveFile* save, bool replace)
{
    SaveSite* site = save->site;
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

bool NameWasTaken(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int NameTakenError()
{
    return ERROR_FILE_EXISTS;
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

int StepFault(FileStep step, const wchar_t* path)
{
    return InjectedFault(step, path);
}
