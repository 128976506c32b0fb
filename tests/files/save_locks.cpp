// The locks of a save, as tests take them and ask for them; see save_locks.h.
#include "tests/files/save_locks.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "files/save_turn.h"

// Appends the turn file's suffix to the whole path, so the turn file lies beside the target in the
// same folder.
std::string TurnFileOf(const std::string& path)
{
    return path + std::string(TurnFileSuffix);
}

// Applies the same suffix rule to a bare name, so a test can look for the turn file among a
// folder's names.
std::string TurnFileNameOf(const std::string& name)
{
    return TurnFileOf(name);
}

namespace {

#ifdef _WIN32
// Where the save's byte lies, for LockFileEx and UnlockFileEx.
OVERLAPPED LockedByteAt()
{
    // Zeroed so no event is set; the byte's 64-bit offset is split into the low and high halves
    // that LockFileEx reads.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(LockedByte);
    at.OffsetHigh = static_cast<DWORD>(LockedByte >> 32);
    return at;
}

// Opens the file for reading and writing, sharing everything, made when missing.
HANDLE OpenToLock(const std::string& path)
{
    // OPEN_ALWAYS makes the file when it is missing, and sharing every access lets the store open
    // the same file while this handle holds it.
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, 0, nullptr);
}

// True when the save's byte was locked through the handle.
bool LockByte(HANDLE handle)
{
    OVERLAPPED at = LockedByteAt();
    // Asks for one byte exclusively and fails at once instead of waiting, so a byte someone holds
    // gives false.
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// Lets the save's byte go.
void UnlockByte(HANDLE handle)
{
    OVERLAPPED at = LockedByteAt();
    UnlockFileEx(handle, 0, 1, 0, &at);
}
#else
// One try at the save's byte of the open file, with a lock of the open file as a save takes it:
// true when it was had.
bool LockByte(int descriptor)
{
    // F_OFD_SETLK locks per open file rather than per process, so it conflicts with a save's lock
    // even in this same process; without waiting, it fails when the byte is held.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(LockedByte);
    lock.l_len = 1;
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}
#endif

}  // namespace

#ifdef _WIN32
// locked stays false when the open fails, so the destructor's handle check and the flag agree.
LockedFile::LockedFile(const std::string& path) : locked(false), handle(OpenToLock(path))
{
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("cannot open %s to lock it: error %lu\n", path.c_str(), GetLastError());
        return;
    }
    locked = LockByte(handle);
    if (!locked) std::printf("cannot lock %s: error %lu\n", path.c_str(), GetLastError());
}

LockedFile::~LockedFile()
{
    if (handle == INVALID_HANDLE_VALUE) return;
    if (locked) UnlockByte(handle);
    CloseHandle(handle);
}

HeldTurn::HeldTurn(const std::string& path)
    : had(false),
      handle(CreateFileA(TurnFileOf(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN, nullptr))
{
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("cannot open the turn file of %s: error %lu\n", path.c_str(), GetLastError());
        return;
    }
    had = LockByte(handle);
}

HeldTurn::~HeldTurn()
{
    if (handle == INVALID_HANDLE_VALUE) return;
    if (had) {
        // The turn file is marked for deletion while the byte is still locked; it goes when the
        // handle closes.
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
        UnlockByte(handle);
    }
    CloseHandle(handle);
}

bool LockCouldBeHad(const std::string& path)
{
    HANDLE handle = OpenToLock(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool had = LockByte(handle);
    if (had) UnlockByte(handle);
    CloseHandle(handle);
    return had;
}
#else
LockedFile::LockedFile(const std::string& path) : locked(false), descriptor(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (descriptor < 0) {
        std::printf("cannot open %s to lock it: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    locked = LockByte(descriptor);
    if (!locked) std::printf("cannot lock %s: %s\n", path.c_str(), std::strerror(errno));
}

LockedFile::~LockedFile()
{
    // Closing the descriptor lets go of the open file's lock, so no unlock call is needed.
    if (descriptor >= 0) close(descriptor);
}

// The turn file's path is kept for the unlink in the destructor.
HeldTurn::HeldTurn(const std::string& target)
    : had(false), descriptor(open(TurnFileOf(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)), path(TurnFileOf(target))
{
    if (descriptor < 0) {
        std::printf("cannot open the turn file of %s: %s\n", target.c_str(), std::strerror(errno));
        return;
    }
    had = LockByte(descriptor);
}

HeldTurn::~HeldTurn()
{
    if (descriptor < 0) return;
    // Removed while still locked; the close below then lets the lock go.
    if (had) unlink(path.c_str());
    close(descriptor);
}

bool LockCouldBeHad(const std::string& path)
{
    // Unlike the Windows side, no O_CREAT: a missing file gives false and is never made.
    const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool had = LockByte(descriptor);
    // The close alone lets go of a lock that was had.
    close(descriptor);
    return had;
}
#endif
