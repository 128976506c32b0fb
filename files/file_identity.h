// Which file a look read, and as it was: the same fields count on every system. Another
// program's rename over the file or its removal changes the first two; a write in place changes
// the length or the times (a write that keeps the length and puts the write time back still
// changes the time of the last change, which no program can set).
#pragma once

#include <cstdint>

struct FileIdentity {
    bool present;      // a file was there; the other fields count only then
    uint64_t volume;   // the volume (or device) that holds it
    uint64_t index;    // its number there (file index, inode)
    uint64_t length;   // its length in bytes
    int64_t written;   // the time of its last write, in the system's units
    int64_t changed;   // the time of its last change of any kind, in the system's units
};

// True when both name one file, as it may be now or was then.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.present && b.present && a.volume == b.volume && a.index == b.index;
}

// True when both are the same file, unchanged, or both none.
inline bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    if (!a.present || !b.present) {
        return a.present == b.present;
    }
    return SameFile(a, b) && a.length == b.length && a.written == b.written && a.changed == b.changed;
}
