// Internals shared by the files of the settings store: the store table, the private companion
// records that carry each chain's tail and name index, and lookups by byte span so that the
// parser can store names and values where they lie in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/settings.h"

// One slot of a name index: a tag from the name's hash, and the number of the node in the
// index's node list plus one (0: the slot is free).
struct NameSlot {
    uint32_t tag;
    uint32_t number;
};

// Open-addressing table from ASCII-folded names to chain nodes, whose first field is their
// `char* name` (sections and entries both), with the nodes listed in the order they were added.
// The table's capacity is a power of two; slots are small so that a large index stays compact.
struct NameIndex {
    NameSlot* slots;
    size_t capacity;
    size_t count;
    void** nodes;            // the nodes by position; lives in the same block as slots
};

// A section with the tail of its entry chain and the index of its entries.
struct SectionRecord {
    IniSection section;
    IniEntry* lastEntry;
    NameIndex entryIndex;
};

// A store with the tail of its section chain and the index of its sections.
struct StoreRecord {
    IniFile file;
    IniSection* lastSection;
    NameIndex sectionIndex;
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
// Finds or appends section and entry, then replaces the entry's value with a copy of value.
// Each text ends at its first zero byte, as a stored text would.
void StoreValue(StoreRecord* store, std::string_view section, std::string_view entry, std::string_view value);
// A zero-ended copy of the text, allocated with SafeMalloc.
char* CopyText(std::string_view text);
