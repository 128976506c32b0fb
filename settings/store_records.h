// The records of the settings store, plain data that every file of the store works on: text
// references, the slots of a name index, the texts of a store, its sections, entries and entry
// indexes, and the store itself. The files stand on one another in this order and never call
// back up: name_index (names), store_texts (texts), store (sections and entries), then the
// parser, the readers, the load and the save.
//
// A store keeps the bytes of the file it was loaded from (or the text it parsed first) and its
// names and values refer into them: the parser ends each name and value with a zero byte where
// it lies, so a load copies no text. Texts set later live in pieces of the store's own memory.
// Records refer to texts and to each other by 32-bit numbers, which keeps a section record at
// 12 bytes and an entry record at 12 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/arena.h"
#include "files/files.h"

// A stored text: below AddedTextBase the offset of its first byte in the store's kept bytes;
// from AddedTextBase on, AddedTextBase plus the number of its slot among the added texts.
using TextRef = uint32_t;
inline constexpr TextRef AddedTextBase = 0x80000000u;
// The kept bytes a text reference can reach.
inline constexpr size_t KeptTextLimit = AddedTextBase - 1;
// No text: the value of an entry not given one yet, or a text the store must copy.
inline constexpr TextRef NoTextRef = 0xFFFFFFFFu;

// True when the text lies in the kept bytes rather than in a piece of its own.
constexpr bool IsKeptText(TextRef ref)
{
    return ref < AddedTextBase;
}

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

// A text added after the load, in a piece of `room` bytes (the zero byte included).
struct AddedText {
    char* text;
    size_t room;
};

// Free pieces of added texts are kept by size: rooms of 16 bytes, 32, ... up to the largest
// class; a larger text has a block of its own.
inline constexpr size_t PieceClassCount = 13;

// The texts of a store: the kept bytes, where the parser's names and values lie, and the texts
// added later, each in a piece of the store's memory.
struct StoreTexts {
    char* keptBlock;             // the SafeMalloc'd block of the kept bytes, or null
    char* kept;                  // the first kept byte (after a byte-order mark)
    size_t keptLength;           // kept bytes, not counting the zero byte after them
    AddedText* added;            // slots of texts added after the load
    size_t addedCount;
    size_t addedRoom;
    char* freePieces[PieceClassCount];  // pieces given back, by size, each linking to the next
    size_t ownPieceBytes;        // bytes of the added texts too large for a shared block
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

// Entries a section holds before it gets an index.
inline constexpr size_t SmallSectionEntries = 8;
// Section records per page of a store's section list.
inline constexpr size_t SectionPageSize = 64;

// A store: its name, its memory for records and added texts, its texts, its sections by
// position (pages of records, in order), the index of their names, its entries by number and
// the entry indexes of its larger sections.
struct StoreRecord {
    char name[128];
    Arena arena;                 // section pages and the pieces of added texts
    StoreTexts texts;
    IniSection** sectionPages;
    size_t pageRoom;
    NameIndex sectionIndex;      // its count is the number of sections
    EntryRecord* entries;        // entry numbers count from 1: entries[number - 1]
    size_t entryCount;
    size_t entryRoom;
    EntryIndex* indexes;         // index numbers count from 1: indexes[number - 1]
    size_t indexCount;
    size_t indexRoom;
    FileFingerprint fileBytes;   // of the file it was last loaded from or saved to; not taken: none
};

// Number of store slots.
inline constexpr int IniSlotCount = 20;

// A text as the parser hands it to the store: its bytes, and where it is kept when the parser
// found it in the store's kept bytes (ended there by a zero byte); NoTextRef: copy it.
struct TextSpan {
    std::string_view text;
    TextRef ref;
};
