// Internals shared by the files of the settings store: the store table, the private records
// that carry each store's memory and name indexes, and lookups by byte span so that the parser
// can store names and values where they lie in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/arena.h"
#include "settings/file_text.h"
#include "settings/settings.h"

// One slot of a name index: a tag from the name's hash, and the number of the node, counted
// from 1 in the order of adding (0: the slot is free).
struct NameSlot {
    uint32_t tag;
    uint32_t number;
};

// Open-addressing table from ASCII-folded names to node numbers. The table's capacity is a
// power of two; slots are small so that a large index stays compact.
struct NameIndex {
    NameSlot* slots;
    size_t capacity;
    size_t count;
};

// How an index reaches the name of the node with a number: owner is handed to nameOf.
struct NodeNames {
    const void* owner;
    const char* (*nameOf)(const void* owner, uint32_t number);
};

// The index of a section that has outgrown a short scan: its entries by name and by position,
// and the tail of its chain.
struct EntryIndex {
    NameIndex names;
    IniEntry** entries;  // by position; room for `room`
    size_t room;
    IniEntry* lastEntry;
};

// A section and, once it holds more than SmallSectionEntries entries, the index of its entries.
// A smaller section finds, counts and appends by walking its short chain.
struct SectionRecord {
    IniSection section;
    EntryIndex* index;
};

// Entries a section holds before it gets an index.
inline constexpr size_t SmallSectionEntries = 8;
// Section records per page of a store's section list.
inline constexpr size_t SectionPageSize = 32;

// A store: its memory, its sections by position (pages of records, in chain order), the index
// of their names and the tail of their chain.
struct StoreRecord {
    IniFile file;
    Arena arena;
    SectionRecord** sectionPages;
    size_t pageRoom;
    NameIndex sectionIndex;  // its count is the number of sections
    IniSection* lastSection;
    FileFingerprint fileBytes;  // of the file it was last loaded from or saved to; zero: none
};

// Number of store slots.
inline constexpr int IniSlotCount = 20;

// The live store named by handle, or null when the handle names no store.
StoreRecord* FindStore(IniHandle handle);
// The companion record of a section handed out by the store.
SectionRecord* SectionRecordOf(IniSection* section);
// The section whose name equals name (ASCII case folded), or null.
IniSection* FindSectionByName(StoreRecord* store, std::string_view name);
// The entry of the section whose name equals name (ASCII case folded), or null.
IniEntry* FindEntryByName(IniSection* section, std::string_view name);
// The section named name, appended when missing. The name ends at its first zero byte, as a
// stored name would.
IniSection* StoreSection(StoreRecord* store, std::string_view name);
// Finds or appends the entry in the store's section, then replaces its value with a copy of
// value; a value that fits in the old one's place is written there. Each text ends at its first
// zero byte.
void StoreEntryValue(StoreRecord* store, IniSection* section, std::string_view entry, std::string_view value);
// StoreEntryValue in the section named section, which is appended when missing.
void StoreValue(StoreRecord* store, std::string_view section, std::string_view entry, std::string_view value);
