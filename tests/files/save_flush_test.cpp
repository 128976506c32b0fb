// The new file is on the disk before it takes zorbax.cfg's place. A power cut cannot be staged in
// a test, so the test watches the order of the save's system calls instead: recorders stand in for
// the calls that write, flush and rename a file, note each call with the file it reached, and pass
// it on to the system. The file the save put in place must have been flushed after its last write
// and before its rename; a rename that reached the disk before the file's bytes would leave an
// empty or cut-off zorbax.cfg after a power cut, where the old or the new file must be.
//
// Natively the test program is linked with --wrap for write, fsync, fdatasync, rename and link
// (tests/settings/CMakeLists.txt), so the store's calls reach __wrap_... here, which call the
// system's own as __real_.... On Windows the store calls kernel32 through this program's import
// address table: for the save, the test puts the recorders in the entries of WriteFile,
// FlushFileBuffers and MoveFileExW, and puts the system's functions back afterwards.
#include <cstdint>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

// The kinds of call the recorders note.
enum class Call { Write, Flush, Rename };

// Which file a call reached: its device or volume, and its number there (inode, file index). A
// rename keeps both, so the file in place after a save names the temporary file it was.
struct FileKey {
    uint64_t device;
    uint64_t number;
};

// One noted call: its kind, the file it reached and that file's length at the call.
struct CallRecord {
    Call call;
    FileKey file;
    long long length;
};

// The calls noted while recording, in their order; CallCount goes on past MostCalls, so that a
// record too short to hold them all is seen.
constexpr int MostCalls = 256;
CallRecord Calls[MostCalls];
int CallCount = 0;
bool Recording = false;

// Notes a call on the file, when recording.
void Note(Call call, FileKey file, long long length)
{
    if (Recording && CallCount++ < MostCalls) Calls[CallCount - 1] = CallRecord{call, file, length};
}

// True when both keys name the same file.
bool SameFile(const FileKey& a, const FileKey& b)
{
    return a.device == b.device && a.number == b.number;
}

#ifdef _WIN32
// The key and the length of the open file; a key of zeros when the system cannot tell.
FileKey KeyOfHandle(HANDLE file, long long* length)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return FileKey{0, 0};
    *length = static_cast<long long>((uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow);
    return FileKey{information.dwVolumeSerialNumber,
                   (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The key of the file at the path (a link not followed), opened for its attributes only, which
// no other program's sharing refuses.
FileKey KeyOfPath(const wchar_t* path)
{
    HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileKey{0, 0};
    long long length = 0;
    const FileKey key = KeyOfHandle(file, &length);
    CloseHandle(file);
    return key;
}

// Notes a call on the open file, with its length then.
void NoteHandle(Call call, HANDLE file)
{
    if (!Recording) return;
    long long length = 0;
    const FileKey key = KeyOfHandle(file, &length);
    Note(call, key, length);
}

// The system's functions, kept while the recorders stand in their import entries.
void* SystemWriteFile = nullptr;
void* SystemFlushFileBuffers = nullptr;
void* SystemMoveFileExW = nullptr;

// WriteFile, noted with the file it reaches.
BOOL WINAPI RecordedWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    NoteHandle(Call::Write, file);
    using Function = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    return reinterpret_cast<Function>(SystemWriteFile)(file, bytes, count, written, overlapped);
}

// FlushFileBuffers, noted with the file it reaches and that file's length then.
BOOL WINAPI RecordedFlushFileBuffers(HANDLE file)
{
    NoteHandle(Call::Flush, file);
    using Function = BOOL(WINAPI*)(HANDLE);
    return reinterpret_cast<Function>(SystemFlushFileBuffers)(file);
}

// MoveFileExW, noted with the file it moves, looked at before it moves.
BOOL WINAPI RecordedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (Recording) Note(Call::Rename, KeyOfPath(from), 0);
    using Function = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    return reinterpret_cast<Function>(SystemMoveFileExW)(from, to, flags);
}

// A call of kernel32's that this program makes through its import address table, the recorder
// that stands in for it, and where the system's function is kept meanwhile.
struct StandIn {
    const char* function;
    void* recorder;
    void** system;
};
const StandIn StandIns[] = {
    {"WriteFile", reinterpret_cast<void*>(&RecordedWriteFile), &SystemWriteFile},
    {"FlushFileBuffers", reinterpret_cast<void*>(&RecordedFlushFileBuffers), &SystemFlushFileBuffers},
    {"MoveFileExW", reinterpret_cast<void*>(&RecordedMoveFileExW), &SystemMoveFileExW},
};

// The entry of this program's import address table through which it calls the function of
// kernel32, found by the function's name in the import directory; null when it imports no such
// function.
void** ImportEntry(const char* function)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name != 0;
         ++library) {
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++entries) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
                return reinterpret_cast<void**>(&entries->u1.Function);
            }
        }
    }
    return nullptr;
}

// Puts the function in the import entry, which is read-only while the program runs; the function
// it held, or null (with the system's error) when the entry could not be made writable.
void* Swap(void** entry, void* function)
{
    DWORD protection = 0;
    if (!VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &protection)) return nullptr;
    void* held = *entry;
    *entry = function;
    VirtualProtect(entry, sizeof(void*), protection, &protection);
    return held;
}

// Puts the recorders in place of the system's functions and starts noting calls. A function the
// program does not import is one it never calls, so its calls are all there are: none.
void StartRecording()
{
    CallCount = 0;
    for (const StandIn& standIn : StandIns) {
        void** entry = ImportEntry(standIn.function);
        if (entry == nullptr) continue;
        *standIn.system = Swap(entry, standIn.recorder);
        ASSERT_NE(*standIn.system, nullptr) << standIn.function << ": " << SystemReason(static_cast<int>(GetLastError()));
    }
    Recording = true;
}

// Stops noting calls and puts the system's functions back where recorders stand.
void StopRecording()
{
    Recording = false;
    for (const StandIn& standIn : StandIns) {
        void** entry = ImportEntry(standIn.function);
        if (entry != nullptr && *standIn.system != nullptr) {
            Swap(entry, *standIn.system);
            *standIn.system = nullptr;
        }
    }
}

// The key of the file at the path.
FileKey KeyOfFile(const fs::path& path)
{
    return KeyOfPath(path.wstring().c_str());
}
#else
// The key and the length of the open file; a key of zeros when the system cannot tell.
FileKey KeyOfDescriptor(int descriptor, long long* length)
{
    struct stat information{};
    if (fstat(descriptor, &information) != 0) return FileKey{0, 0};
    *length = information.st_size;
    return FileKey{static_cast<uint64_t>(information.st_dev), static_cast<uint64_t>(information.st_ino)};
}

// The key of the file at the path (a link not followed).
FileKey KeyOfPath(const char* path)
{
    struct stat information{};
    if (lstat(path, &information) != 0) return FileKey{0, 0};
    return FileKey{static_cast<uint64_t>(information.st_dev), static_cast<uint64_t>(information.st_ino)};
}

// Notes a call on the open file, with its length then.
void NoteDescriptor(Call call, int descriptor)
{
    if (!Recording) return;
    long long length = 0;
    const FileKey key = KeyOfDescriptor(descriptor, &length);
    Note(call, key, length);
}

// Starts noting calls.
void StartRecording()
{
    CallCount = 0;
    Recording = true;
}

// Stops noting calls.
void StopRecording()
{
    Recording = false;
}

// The key of the file at the path.
FileKey KeyOfFile(const fs::path& path)
{
    return KeyOfPath(path.c_str());
}
#endif

// The calls on the file, in their order, for a failure's message: "write", "flush at N bytes",
// "rename".
std::string CallsOn(const FileKey& file)
{
    std::string story;
    for (int index = 0; index < CallCount && index < MostCalls; ++index) {
        const CallRecord& record = Calls[index];
        if (!SameFile(record.file, file)) continue;
        if (!story.empty()) story += ", ";
        story += record.call == Call::Write   ? "write"
                 : record.call == Call::Flush ? "flush at " + std::to_string(record.length) + " bytes"
                                              : "rename";
    }
    return story.empty() ? "none" : story;
}

// True when the calls on the file have a flush after its last write, at its final length, and
// before its rename, which follows the writes.
bool FlushedBeforeItsRename(const FileKey& file, long long length)
{
    int lastWrite = -1;
    int flush = -1;
    for (int index = 0; index < CallCount && index < MostCalls; ++index) {
        const CallRecord& record = Calls[index];
        if (!SameFile(record.file, file)) continue;
        if (record.call == Call::Write) {
            lastWrite = index;
            flush = -1;
        } else if (record.call == Call::Flush && record.length == length) {
            flush = index;
        } else if (record.call == Call::Rename) {
            return lastWrite >= 0 && flush > lastWrite;
        }
    }
    return false;
}

class SaveFlushTest : public SettingsTest {
protected:
    void TearDown() override
    {
        StopRecording();
        SettingsTest::TearDown();
    }
};

// A first save, which makes zorbax.cfg, and saves over it, of a text that takes one write and of
// one that takes three: each time the file put in place was flushed at its full length after its
// last write and before the rename that put it there.
TEST_F(SaveFlushTest, TheNewFileIsFlushedAfterItsLastWriteAndBeforeItsRename)
{
    struct Case { const char* what; bool replacing; int entries; };
    const Case cases[] = {
        {"the first save", false, 10},
        {"a save over the file", true, 10},
        {"a save over the file in three writes", true, 600},  // 600 KB, written 256 KB at a time
    };
    const std::string value(1000, 'v');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = ScratchPath(c.what) + ".cfg";
        if (c.replacing) WriteFileBytes(file, "[Old]\nKeep = me\n");
        IniHandle handle = IniCreate("flushed");
        for (int entry = 0; entry < c.entries; ++entry) {
            IniWriteRaw(handle, "Game", ("Entry" + std::to_string(entry)).c_str(), value.c_str());
        }
        ASSERT_NO_FATAL_FAILURE(StartRecording());
        const int result = IniSave(handle, file.string().c_str());
        StopRecording();
        ASSERT_EQ(result, 0) << SystemReason(IniSaveError());
        ASSERT_LE(CallCount, MostCalls) << "more calls than the record holds";
        const FileKey saved = KeyOfFile(file);
        const long long length = static_cast<long long>(fs::file_size(file));
        EXPECT_TRUE(FlushedBeforeItsRename(saved, length)) << "calls on the file put in place, " << length
                                                           << " bytes: " << CallsOn(saved);
        IniFree(handle);
    }
}

}  // namespace

#ifndef _WIN32
// The system calls of the whole test program, wrapped at the link (--wrap): each notes the call
// while a test records, then makes it.
extern "C" {
ssize_t __real_write(int descriptor, const void* bytes, size_t count);
int __real_fsync(int descriptor);
int __real_fdatasync(int descriptor);
int __real_rename(const char* from, const char* to);
int __real_link(const char* from, const char* to);

ssize_t __wrap_write(int descriptor, const void* bytes, size_t count)
{
    NoteDescriptor(Call::Write, descriptor);
    return __real_write(descriptor, bytes, count);
}

int __wrap_fsync(int descriptor)
{
    NoteDescriptor(Call::Flush, descriptor);
    return __real_fsync(descriptor);
}

int __wrap_fdatasync(int descriptor)
{
    NoteDescriptor(Call::Flush, descriptor);
    return __real_fdatasync(descriptor);
}

int __wrap_rename(const char* from, const char* to)
{
    if (Recording) Note(Call::Rename, KeyOfPath(from), 0);
    return __real_rename(from, to);
}

// A first save puts its file in place by a second name (link) where no file may be.
int __wrap_link(const char* from, const char* to)
{
    if (Recording) Note(Call::Rename, KeyOfPath(from), 0);
    return __real_link(from, to);
}
}
#endif
