// The settings file store: settings files held in memory as named sections of named entries,
// read from text, decoded and encoded as typed values, and written back to files.
//
// Up to 20 stores live at once in a fixed table; callers name them by an IniHandle, the number
// of a slot (-1: no store). Sections of a store and entries of a section keep the order their
// names were first added in. Names compare with ASCII letters folded (A-Z equal a-z), every other
// byte exactly; the letter case kept is that of the first insertion. The store owns every name
// and value it hands out: those of a loaded file lie in the file's bytes, which the store keeps,
// the others in its own memory. A text handed out stays valid until its value is set again or
// the store is released.
//
// Failures: fatal conditions (a file that cannot be opened or read, memory exhausted) go
// through FatalError and end the process with exit code 1. Malformed lines print a
// line-numbered message on standard output and are skipped. Everything else is silent.
#pragma once

#include <cstddef>
#include <cstdint>

// The process-ending services (FatalError, SafeMalloc, SafeFree) and the loader's plain file
// access (FileOpenForRead, FileExists, ...) are part of this contract; the file side serves them.
#include "files/fatal.h"
#include "files/file_access.h"

using IniHandle = int32_t;

// A section of a store; the record is the store's own (settings/store_records.h).
struct IniSection;

// An entry of a section as IniFindEntry hands it out: its name and its raw value, both texts of
// the store. Both are null for no entry.
struct IniEntry {
    const char* name;
    const char* value;
};

// ---- Store (sections, entries, enumeration) ----

// New empty store named by the first 127 characters of name; -1 when all 20 slots are in use.
IniHandle   IniCreate(const char* name);
// Releases the store and frees its slot; a handle that names no store is ignored.
void        IniFree(IniHandle handle);
// The section with that name, or null.
IniSection* IniFindSection(IniHandle handle, const char* name);
// The section with that name, appended when missing; null for a bad handle or a null name.
IniSection* IniAddSection(IniHandle handle, const char* name);
// The entry of the section (as IniFindSection or IniAddSection gave it) whose name equals name;
// no entry when the section or the name is null, or the section has no entry of that name.
IniEntry    IniFindEntry(const IniSection* section, const char* name);
// Finds or appends section and entry, then replaces the entry's value with a copy of value.
void        IniSetValue(IniHandle handle, const char* section, const char* entry, const char* value);
// The public raw writer: stores value exactly as passed (as IniSetValue).
void        IniWriteRaw(IniHandle handle, const char* section, const char* entry, const char* value);
// Number of sections (0 for a bad handle).
int         IniSectionCount(IniHandle handle);
// Name of the section at position (clamped to the chain); "" for a bad handle or empty store.
const char* IniSectionName(IniHandle handle, int position);
// Number of entries of the section (0 when it is missing).
int         IniEntryCount(IniHandle handle, const char* section);
// Name of the entry at position (clamped); null for a bad handle or empty store, "" for a missing
// section or a section with no entries.
const char* IniEntryName(IniHandle handle, const char* section, int position);
// The entry's raw value; null for a bad handle or empty store, "" for a missing section or entry.
const char* IniRawValue(IniHandle handle, const char* section, const char* entry);
// True when the entry exists.
bool        IniHasEntry(IniHandle handle, const char* section, const char* entry);
// True when the two names are equal with ASCII letters folded; the rule of every name lookup.
bool        IniNamesEqual(const char* a, const char* b);

// ---- Text parser and file loading ----

// New store holding the file's sections and entries; -1 when no slot is free. A UTF-8
// byte-order mark is skipped; a file with a UTF-16 mark (either byte order) is read as its text
// in the narrow code page (the ANSI code page on Windows, where characters it cannot hold become
// '?'; UTF-8 elsewhere). Does not return when the file cannot be opened or read.
IniHandle   IniLoad(const char* path);
// What IniFileChanged found at the path.
inline constexpr int IniFileSame = 0;         // the bytes the store last read or wrote
inline constexpr int IniFileOther = 1;        // other bytes
inline constexpr int IniFileMissing = 2;      // no file
inline constexpr int IniFileUnreadable = -1;  // a file that cannot be read (IniSaveError tells why)
// Whether another program has written the file since the store last read it (IniLoad) or wrote
// it (IniSave). A store that was never loaded or saved, and a handle that names no store, count
// every readable file as other bytes.
int         IniFileChanged(IniHandle handle, const char* path);
// IniFileChanged that, when the file holds other bytes, also loads them, from the same read, into
// a new store: *loaded gets its handle (-1 when no slot is free). *loaded is untouched otherwise;
// a null loaded loads nothing. Never ends the run: with the handle -1 it is the load of a file
// that may be missing, held or unreadable.
int         IniLoadIfChanged(IniHandle handle, const char* path, IniHandle* loaded);
// Parses length bytes of text into the store: 0 clean, -1 when a line was reported,
// 1 for a null text or negative length.
int         IniParse(IniHandle handle, const char* text, ptrdiff_t length);
// ---- Typed values and saving ----

// Readers leave their destinations untouched when the entry is missing; texts longer than a
// destination are cut to fit and always end with a zero byte.
void IniReadText(IniHandle h, const char* section, const char* entry, char* dest, size_t destSize);
void IniReadTextPair(IniHandle h, const char* section, const char* entry,
                     char* first, size_t firstSize, char* second, size_t secondSize);
// 0 for a clean number or a missing entry in a store with sections; 1 otherwise.
int  IniReadInt(IniHandle h, const char* section, const char* entry, int32_t* target);
void IniReadBool(IniHandle h, const char* section, const char* entry, int32_t* target);
// Writers quote texts, escaping backslash, double quote, LF and CR so that every text reads back
// as written, and store them with IniSetValue.
void IniWriteText(IniHandle h, const char* section, const char* entry, const char* text);
void IniWriteTextPair(IniHandle h, const char* section, const char* entry, const char* first, const char* second);
void IniWriteInt(IniHandle h, const char* section, const char* entry, int32_t value, int hexadecimal);
void IniWriteBool(IniHandle h, const char* section, const char* entry, int32_t value);
void IniWriteFloat(IniHandle h, const char* section, const char* entry, double value);
// Writes the whole store to path: 0 when the new file is in place, -1 otherwise, and then the
// file at path is exactly as it was and nothing else is left behind. The text goes to a
// temporary file that the save creates beside the target under a name of its own
// (NAME.setup-<16 hexadecimal digits>.tmp), is written and synced to the disk, and then is
// renamed over the target in one step, keeping the old file's attributes (Windows) or permission
// bits; killed at any moment, the save leaves the whole old file or the whole new one. Each save
// first removes the temporary files of that pattern that killed saves left beside the file and
// no process holds open. A read-only file, a folder at the path, an empty path,
// a bad handle and a null path all give -1 with nothing touched. A link at the path is followed,
// also to a file that is not there yet, which the save then makes where the link points. The
// section with the empty name goes first, without a header; the others follow in the store's
// order, one empty line between sections.
int  IniSave(IniHandle h, const char* path);
// IniSave for a file that other programs may write meanwhile: the store's text replaces the file
// only when the file still holds the bytes the store last read or wrote (IniLoad, IniSave), or no
// file is there; it is looked at again just before the rename, denying writers, and must still be
// that same file then. Saves of the same file take turns from that look to the end of the rename,
// also from other processes (a second copy of the tool), each waiting about a second. Gives 0 when
// saved, -1 when a step failed, and 1, with nothing written, when another program has written
// the file (then also for any file, when the store never read or wrote one): the caller takes
// the file in again and tries anew.
int  IniSaveIfUnchanged(IniHandle h, const char* path);
// Why the last IniSave, IniSaveIfUnchanged, IniFileChanged or IniLoadIfChanged failed: the
// system's error code of the step that failed (GetLastError's on Windows, errno's elsewhere),
// "in use" (a sharing violation; EBUSY elsewhere) after IniSaveIfUnchanged found another
// program's changes, -1 for a bad handle or a null path, 0 after a call that worked.
int  IniSaveError();
