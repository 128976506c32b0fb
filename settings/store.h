// The store's sections and entries as the other files of the settings store reach them: the
// store table, lookups, the setting of values that the parser, the readers and the save use,
// and the marking of kept texts for the address checker. The records are in store_records.h,
// the texts they refer to in store_texts.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/settings.h"
#include "settings/store_records.h"

// The live store named by handle, or null when the handle names no store.
StoreRecord* FindStore(IniHandle handle);
// The section at position, counted from 0 in the store's order; position must exist.
IniSection& SectionAt(const StoreRecord* store, size_t position);
// The entry numbered number (from 1).
EntryRecord& EntryNumbered(const StoreRecord* store, uint32_t number);
// The section whose name equals name (ASCII case folded), or null.
IniSection* FindSectionByName(StoreRecord* store, std::string_view name);
// The number of the section's entry whose name equals name (ASCII case folded), or 0.
uint32_t FindEntryByName(const StoreRecord* store, const IniSection* section, std::string_view name);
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
// Under the address checker, makes every kept byte unaddressable but those of the texts the
// store's sections and entries refer to, each with its zero byte.
void MarkKeptTexts(const StoreRecord* store);
// Bytes of memory the store holds for its texts and records, for tests of its growth.
size_t StoreHeldBytes(const StoreRecord* store);
