// The locks of a save, as tests take them and ask for them: the turn file beside a target, and the
// byte that a save locks in it and in its temporary file, taken here as a save in another process
// (or another session, Wine prefix or machine) takes it.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// The turn file of saves of the file at path.
std::string TurnFileOf(const std::string& path);
// The turn file's name beside a file of that name.
std::string TurnFileNameOf(const std::string& name);

// A file held locked as a save under way holds its own: opened (made when missing) for reading
// and writing, sharing everything, with the save's byte locked; let go when it goes.
struct LockedFile {
    explicit LockedFile(const std::string& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool locked;  // the lock was had; when not, why is printed
#ifdef _WIN32
    HANDLE handle;
#else
    int descriptor;
#endif
};

// The turn of saves of the file at path, taken as a copy of the tool in another process, session
// or machine takes it: its turn file opened (made when missing) and locked at once or not at all.
// When it goes, a turn that was had is ended as a copy ends it: the turn file is removed while
// still locked, then let go.
struct HeldTurn {
    explicit HeldTurn(const std::string& path);
    ~HeldTurn();
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;

    bool had;  // the lock was had
#ifdef _WIN32
    HANDLE handle;
#else
    int descriptor;
    std::string path;
#endif
};

// True when the save's byte of the file at path could be locked now (nobody holds it), as a
// sweep asks; the lock is let go at once.
bool LockCouldBeHad(const std::string& path);
