// Internals shared by the files of the settings store: the store table, the records that hold
// each store's sections and entries, and the lookups the parser, the readers and the save use.
//
// A store keeps the bytes of the file it was loaded from (or the text it parsed first) and its
// names and values refer into them: the parser ends each name and value with a zero byte where
// it lies, so a load copies no text. Texts set later live in pieces of the store's own memory
// (store_texts.h). Records refer to texts and to each other by 32-bit numbers, which keeps a
// section record at 12 bytes and an entry record at 12 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/arena.h"
#include "settings/file_text.h"
#include "settings/settings.h"

// A stored text: below AddedTextBase the offset of its first byte in the store's kept bytes;
// from AddedTextBase on, AddedTextBase plus the number of its slot among the added texts.
using TextRef = uint32_t;
inline constexpr TextRef AddedTextBase = 0x80000000u;
// The kept bytes a text reference can reach.
inline constexpr size_t KeptTextLimit = AddedTextBase - 1;

// One slot of a name index: a tag from the name's hash, and the number of the node, counted
// from 1 (0: the slot is free).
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

// A section: its name, its first entry (an entry number, from 1; 0: none) and, once it holds
// more than SmallSectionEntries entries, the number of its entry index (from 1; 0: none). A
// smaller section finds, counts and appends by walking its short chain.
struct IniSection {
    TextRef name;
    uint32_t firstEntry;
    uint32_t index;
};

// An entry: its name, its value and the entry after it in its section (0 at the end).
struct EntryRecord {
    TextRef name;
    TextRef value;
    uint32_t next;
};

// The index of a section that has outgrown a short scan: its entries by name and by position,
// and the last of its chain. While the section's entries are numbered one after another, as a
// parse numbers the entries of a section that the file holds in one piece, the entry at a
// position is the first entry's number plus the position and no list is kept.
struct EntryIndex {
    NameIndex names;     // its count is the number of entries
    uint32_t* positions; // entry numbers by position, room for `room`; null while numbered in turn
    size_t room;
    uint32_t lastEntry;
};

// A text added after the load, in a piece of `room` bytes (the zero byte included).
struct AddedText {
    char* text;
    size_t room;
};

// Entries a section holds before it gets an index.
inline constexpr size_t SmallSectionEntries = 8;
// Section records per page of a store's section list.
inline constexpr size_t SectionPageSize = 64;
// Free pieces of added texts are kept by size: rooms of 16 bytes, 32, ... up to LargestPieceRoom.
inline constexpr size_t PieceClassCount = 13;

// A store: its name, its kept bytes, its texts added later, its sections by position (pages of
// records, in order), the index of their names, its entries by number and the entry indexes of
// its larger sections.
struct StoreRecord {
    char name[128];
    Arena arena;                 // section pages and the pieces of added texts
    char* keptBlock;             // the SafeMalloc'd block of the kept bytes, or null
    char* kept;                  // the first kept byte (after a byte-order mark)
    size_t keptLength;           // kept bytes, not counting the zero byte after them
    AddedText* added;            // slots of texts added after the load
    size_t addedCount;
    size_t addedRoom;
    char* freePieces[PieceClassCount];  // pieces given back, by size, each linking to the next
    size_t ownPieceBytes;        // bytes of the added texts too large for a shared block
    IniSection** sectionPages;
    size_t pageRoom;
    NameIndex sectionIndex;      // its count is the number of sections
    EntryRecord* entries;        // entry numbers count from 1: entries[number - 1]
    size_t entryCount;
    size_t entryRoom;
    EntryIndex* indexes;         // index numbers count from 1: indexes[number - 1]
    size_t indexCount;
    size_t indexRoom;
    FileFingerprint fileBytes;   // of the file it was last loaded from or saved to; zero: none
};

// Number of store slots.
inline constexpr int IniSlotCount = 20;

// A text as the store hands it to the parser: its bytes, and where it is kept when the parser
// found it in the store's kept bytes (ended there by a zero byte); NoTextRef: copy it.
struct TextSpan {
    std::string_view text;
    TextRef ref;
};
inline constexpr TextRef NoTextRef = 0xFFFFFFFFu;

// The live store named by handle, or null when the handle names no store.
StoreRecord* FindStore(IniHandle handle);
// The section at position, counted from 0 in the store's order; position must exist.
IniSection& SectionAt(const StoreRecord* store, size_t position);
// The entry numbered number (from 1).
EntryRecord& EntryNumbered(const StoreRecord* store, uint32_t number);
// The section whose name equals name (ASCII case folded), or null.
IniSection* FindSectionByName(StoreRecord* store, std::string_view name);
// The number of the section's entry whose name equals name (ASCII case folded), or 0.
uint32_t FindEntryByName(StoreRecord* store, const IniSection* section, std::string_view name);
// The raw value of the entry in the section, both named by zero-ended names; null when the
// store, the section or the entry is missing.
const char* FindRawValue(IniHandle handle, const char* section, const char* entry);
// The section named name, appended when missing. Names and values handed to the store hold no
// zero byte.
IniSection* StoreSection(StoreRecord* store, TextSpan name);
// Finds or appends the entry in the store's section, then gives it value: a kept value is taken
// where it lies; another is copied, where the old value was when it fits there.
void StoreEntryValue(StoreRecord* store, IniSection* section, TextSpan entry, TextSpan value);
// Makes room for about the given numbers of sections and entries more, before a parse fills them.
void ReserveStore(StoreRecord* store, size_t sections, size_t entries);
// Gives back the room a parse reserved and did not use.
void TrimStore(StoreRecord* store);
// Parses the text, length bytes at text inside block (SafeMalloc'd, with a byte of room after
// the text), into the store, which takes the block over and keeps its names and values there.
// The store must hold no kept bytes yet. Gives IniParse's result.
int ParseKeptBytes(StoreRecord* store, char* block, char* text, ptrdiff_t length);
// Bytes of memory the store holds for its texts and records, for tests of its growth.
size_t StoreHeldBytes(const StoreRecord* store);
