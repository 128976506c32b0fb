// The text of a settings file as the parser takes it, and the fingerprint of a file's bytes that
// tells whether another program has written the file since the store last read or wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

// xxHash is used as a header alone: its functions are compiled into the store.
#define XXH_INLINE_ALL
#include <xxhash.h>

// The length and the 128-bit XXH3 hash of a file's bytes: a strong hash, so that any change of
// the bytes, however small or however placed, gives another fingerprint. Not taken: no file's.
struct FileFingerprint {
    bool taken;
    uint64_t length;
    XXH128_hash_t hash;
};

// A fingerprint being taken from bytes handed over in pieces (a save's writes, a read's
// blocks); the same bytes give the same fingerprint however they are cut.
struct FingerprintTaking {
    XXH3_state_t state;
    uint64_t length;
};

// Starts a fingerprint with no bytes in it yet.
void StartFingerprint(FingerprintTaking* taking);
// Adds count bytes, in order.
void AddToFingerprint(FingerprintTaking* taking, const char* bytes, size_t count);
// The fingerprint of the bytes added so far.
FileFingerprint FingerprintTaken(const FingerprintTaking& taking);
// The fingerprint of count bytes at once.
FileFingerprint FingerprintOf(const char* bytes, size_t count);
// True when both fingerprints were taken, and of the same bytes.
bool SameFingerprint(const FileFingerprint& a, const FileFingerprint& b);

// The file's text as it is to be parsed.
struct FileText {
    char* text;         // the first byte of the text
    ptrdiff_t length;   // its length in bytes
    char* block;        // the SafeMalloc'd block that holds it, for SafeFree
};

// The text of length bytes read from a file into block (SafeMalloc'd with a byte of room after
// the bytes; taken over): a UTF-8 byte-order mark is skipped; a file that starts with a UTF-16
// mark (little- or big-endian) is turned into the narrow code page (the ANSI code page on
// Windows, where a character it cannot hold becomes '?'; UTF-8 elsewhere) in a new block, and
// block is released; any other file is its bytes. A file of a lone mark is empty. The text's
// block always has a byte of room after the text.
FileText TextOfFile(char* block, ptrdiff_t length);
