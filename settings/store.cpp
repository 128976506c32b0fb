// The store table, sections and entries: create and release, find, append and set, counts and
// enumeration by position.
#include <cstring>

#include "settings/arena.h"
#include "settings/name_index.h"
#include "settings/settings.h"
#include "settings/store_internal.h"

namespace {

// The store table: a slot is free while it holds null.
StoreRecord* IniStores[IniSlotCount] = {};

// Room of a section index's first position list; it doubles when full.
constexpr size_t InitialEntryRoom = 2 * SmallSectionEntries;
// Room of a store's first page table; it doubles when full.
constexpr size_t InitialPageRoom = 8;

// The text up to its first zero byte, the part a stored text keeps.
std::string_view CutAtZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// The node after node in its chain, or null at the end (where `next` is the node itself).
template <typename Node>
Node* NextInChain(Node* node)
{
    return node->next == node ? nullptr : node->next;
}

// The record of the section at position, counted from 0 in chain order; position must exist.
SectionRecord& SectionAt(const StoreRecord* store, size_t position)
{
    return store->sectionPages[position / SectionPageSize][position % SectionPageSize];
}

// The name of the store's section numbered number (from 1), for the section index.
const char* SectionNameOf(const void* owner, uint32_t number)
{
    return SectionAt(static_cast<const StoreRecord*>(owner), number - 1).section.name;
}

// The name of the section's entry numbered number (from 1), for its entry index.
const char* EntryNameOf(const void* owner, uint32_t number)
{
    return static_cast<const EntryIndex*>(owner)->entries[number - 1]->name;
}

// How the section index reaches its names.
NodeNames SectionNames(const StoreRecord* store)
{
    return NodeNames{store, SectionNameOf};
}

// How a section's entry index reaches its names.
NodeNames EntryNames(const EntryIndex* index)
{
    return NodeNames{index, EntryNameOf};
}

// A fresh block of SafeMalloc'd memory for count items of size bytes holding the first used
// items of old, which is released; for the lists that double as they fill.
void* GrowList(void* old, size_t used, size_t count, size_t size)
{
    void* grown = SafeMalloc(count * size);
    if (old != nullptr) {
        std::memcpy(grown, old, used * size);
        SafeFree(old);
    }
    return grown;
}

// A new section record at the end of the store's section list, named by a copy of name and
// chained to itself.
IniSection* NewSection(StoreRecord* store, std::string_view name)
{
    size_t position = store->sectionIndex.count;
    size_t page = position / SectionPageSize;
    if (position % SectionPageSize == 0) {
        if (page == store->pageRoom) {
            size_t room = store->pageRoom == 0 ? InitialPageRoom : store->pageRoom * 2;
            store->sectionPages = static_cast<SectionRecord**>(
                GrowList(store->sectionPages, page, room, sizeof(SectionRecord*)));
            store->pageRoom = room;
        }
        store->sectionPages[page] = static_cast<SectionRecord*>(
            ArenaTake(store->arena, SectionPageSize * sizeof(SectionRecord), RecordAlignment));
    }
    SectionRecord& record = store->sectionPages[page][position % SectionPageSize];
    record = SectionRecord{};
    IniSection& section = record.section;
    section.name = ArenaCopyText(store->arena, name);
    section.next = &section;
    section.prev = &section;
    return &section;
}

// A new entry named by a copy of name, chained to itself, with no value yet.
IniEntry* NewEntry(StoreRecord* store, std::string_view name)
{
    auto* entry = static_cast<IniEntry*>(ArenaTake(store->arena, sizeof(IniEntry), RecordAlignment));
    *entry = IniEntry{ArenaCopyText(store->arena, name), nullptr, entry, entry};
    return entry;
}

// Chains entry after last, or makes it the section's first entry when last is null.
void LinkEntry(IniSection* section, IniEntry* last, IniEntry* entry)
{
    if (last == nullptr) {
        section->entries = entry;
    } else {
        last->next = entry;
        entry->prev = last;
    }
}

// Puts entry at the end of the index, in the free slot that NameIndexFindOrReserve gave for its name.
void IndexEntryAt(EntryIndex* index, NameSlot* slot, IniEntry* entry)
{
    if (index->names.count == index->room) {
        size_t room = index->room == 0 ? InitialEntryRoom : index->room * 2;
        index->entries = static_cast<IniEntry**>(GrowList(index->entries, index->room, room, sizeof(IniEntry*)));
        index->room = room;
    }
    index->entries[index->names.count] = entry;
    NameIndexFill(index->names, slot);
    index->lastEntry = entry;
}

// Adds entry, whose name the index does not hold yet, at the end of the index.
void IndexEntry(EntryIndex* index, IniEntry* entry)
{
    IndexEntryAt(index, NameIndexFindOrReserve(index->names, entry->name, EntryNames(index)), entry);
}

// Gives a section that has outgrown a short scan the index of its entries.
void BuildEntryIndex(StoreRecord* store, SectionRecord* record)
{
    auto* index = static_cast<EntryIndex*>(ArenaTake(store->arena, sizeof(EntryIndex), RecordAlignment));
    *index = EntryIndex{};
    for (IniEntry* entry = record->section.entries; entry != nullptr; entry = NextInChain(entry)) {
        IndexEntry(index, entry);
    }
    record->index = index;
}

// The entry named name of an indexed section, appended at the tail of its chain when missing.
IniEntry* FindOrAppendIndexedEntry(StoreRecord* store, SectionRecord* record, std::string_view name)
{
    EntryIndex* index = record->index;
    NameSlot* slot = NameIndexFindOrReserve(index->names, name, EntryNames(index));
    if (slot->number != 0) {
        return index->entries[slot->number - 1];
    }
    IniEntry* entry = NewEntry(store, name);
    LinkEntry(&record->section, index->lastEntry, entry);
    IndexEntryAt(index, slot, entry);
    return entry;
}

// The entry named name, appended at the tail of the section's chain when missing. A small
// section is scanned; the entry that makes it large gives it an index.
IniEntry* FindOrAppendEntry(StoreRecord* store, SectionRecord* record, std::string_view name)
{
    if (record->index != nullptr) {
        return FindOrAppendIndexedEntry(store, record, name);
    }
    size_t count = 0;
    IniEntry* last = nullptr;
    for (IniEntry* entry = record->section.entries; entry != nullptr; entry = NextInChain(entry)) {
        if (NamesEqualFolded(entry->name, name)) {
            return entry;
        }
        last = entry;
        ++count;
    }
    IniEntry* entry = NewEntry(store, name);
    LinkEntry(&record->section, last, entry);
    if (count + 1 > SmallSectionEntries) {
        BuildEntryIndex(store, record);
    }
    return entry;
}

// Number of entries of the section.
size_t EntryCountOf(SectionRecord* record)
{
    if (record->index != nullptr) {
        return record->index->names.count;
    }
    size_t count = 0;
    for (IniEntry* entry = record->section.entries; entry != nullptr; entry = NextInChain(entry)) {
        ++count;
    }
    return count;
}

// The entry at position of a section that has entries, clamped to the first and last.
IniEntry* EntryAt(SectionRecord* record, int position)
{
    size_t wanted = position < 0 ? 0 : static_cast<size_t>(position);
    if (record->index != nullptr) {
        size_t count = record->index->names.count;
        return record->index->entries[wanted < count ? wanted : count - 1];
    }
    IniEntry* entry = record->section.entries;
    for (; wanted > 0 && entry->next != entry; --wanted) {
        entry = entry->next;
    }
    return entry;
}

// Releases the tables of every section's entry index; their records go with the arena.
void ReleaseEntryIndexes(StoreRecord* store)
{
    for (size_t position = 0; position < store->sectionIndex.count; ++position) {
        EntryIndex* index = SectionAt(store, position).index;
        if (index != nullptr) {
            NameIndexRelease(index->names);
            SafeFree(index->entries);
        }
    }
}

// The live store's section named name, or null (also for a bad handle or a null name).
IniSection* FindSectionOfHandle(IniHandle handle, const char* name)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || name == nullptr) {
        return nullptr;
    }
    return FindSectionByName(store, name);
}

}  // namespace

StoreRecord* FindStore(IniHandle handle)
{
    if (handle < 0 || handle >= IniSlotCount) {
        return nullptr;
    }
    return IniStores[handle];
}

SectionRecord* SectionRecordOf(IniSection* section)
{
    // Every section is the first field of its record.
    return reinterpret_cast<SectionRecord*>(section);
}

IniSection* FindSectionByName(StoreRecord* store, std::string_view name)
{
    uint32_t number = NameIndexFind(store->sectionIndex, CutAtZero(name), SectionNames(store));
    return number == 0 ? nullptr : &SectionAt(store, number - 1).section;
}

IniEntry* FindEntryByName(IniSection* section, std::string_view name)
{
    name = CutAtZero(name);
    SectionRecord* record = SectionRecordOf(section);
    if (record->index != nullptr) {
        uint32_t number = NameIndexFind(record->index->names, name, EntryNames(record->index));
        return number == 0 ? nullptr : record->index->entries[number - 1];
    }
    for (IniEntry* entry = section->entries; entry != nullptr; entry = NextInChain(entry)) {
        if (NamesEqualFolded(entry->name, name)) {
            return entry;
        }
    }
    return nullptr;
}

IniSection* StoreSection(StoreRecord* store, std::string_view name)
{
    name = CutAtZero(name);
    NameSlot* slot = NameIndexFindOrReserve(store->sectionIndex, name, SectionNames(store));
    if (slot->number != 0) {
        return &SectionAt(store, slot->number - 1).section;
    }
    IniSection* section = NewSection(store, name);
    if (store->lastSection == nullptr) {
        store->file.sections = section;
    } else {
        store->lastSection->next = section;
        section->prev = store->lastSection;
    }
    store->lastSection = section;
    NameIndexFill(store->sectionIndex, slot);
    return section;
}

void StoreEntryValue(StoreRecord* store, IniSection* section, std::string_view entry, std::string_view value)
{
    IniEntry* target = FindOrAppendEntry(store, SectionRecordOf(section), CutAtZero(entry));
    value = CutAtZero(value);
    if (target->value != nullptr && std::strlen(target->value) >= value.size()) {
        // The new value fits where the old one is; it may be part of the old one.
        std::memmove(target->value, value.data(), value.size());
        target->value[value.size()] = '\0';
        return;
    }
    target->value = ArenaCopyText(store->arena, value);
}

void StoreValue(StoreRecord* store, std::string_view section, std::string_view entry, std::string_view value)
{
    StoreEntryValue(store, StoreSection(store, section), entry, value);
}

IniHandle IniCreate(const char* name)
{
    for (IniHandle handle = 0; handle < IniSlotCount; ++handle) {
        if (IniStores[handle] != nullptr) {
            continue;
        }
        auto* store = static_cast<StoreRecord*>(SafeMalloc(sizeof(StoreRecord)));
        *store = StoreRecord{};
        if (name != nullptr) {
            std::strncpy(store->file.name, name, sizeof(store->file.name) - 1);
        }
        IniStores[handle] = store;
        return handle;
    }
    return -1;
}

void IniFree(IniHandle handle)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr) {
        return;
    }
    ReleaseEntryIndexes(store);
    if (store->sectionPages != nullptr) {
        SafeFree(store->sectionPages);
    }
    NameIndexRelease(store->sectionIndex);
    ArenaRelease(store->arena);
    SafeFree(store);
    IniStores[handle] = nullptr;
}

IniSection* IniFindSection(IniHandle handle, const char* name)
{
    return FindSectionOfHandle(handle, name);
}

IniSection* IniAddSection(IniHandle handle, const char* name)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || name == nullptr) {
        return nullptr;
    }
    return StoreSection(store, name);
}

IniEntry* IniFindEntry(IniSection* section, const char* name)
{
    if (section == nullptr || name == nullptr) {
        return nullptr;
    }
    return FindEntryByName(section, name);
}

void IniSetValue(IniHandle handle, const char* section, const char* entry, const char* value)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || section == nullptr || entry == nullptr || value == nullptr) {
        return;
    }
    StoreValue(store, section, entry, value);
}

void IniWriteRaw(IniHandle handle, const char* section, const char* entry, const char* value)
{
    IniSetValue(handle, section, entry, value);
}

int IniSectionCount(IniHandle handle)
{
    StoreRecord* store = FindStore(handle);
    return store == nullptr ? 0 : static_cast<int>(store->sectionIndex.count);
}

const char* IniSectionName(IniHandle handle, int position)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || store->file.sections == nullptr) {
        return "";
    }
    // The section list holds the sections in chain order, so a position needs no walk.
    size_t count = store->sectionIndex.count;
    size_t wanted = position < 0 ? 0 : static_cast<size_t>(position);
    return SectionAt(store, wanted < count ? wanted : count - 1).section.name;
}

int IniEntryCount(IniHandle handle, const char* section)
{
    IniSection* found = FindSectionOfHandle(handle, section);
    return found == nullptr ? 0 : static_cast<int>(EntryCountOf(SectionRecordOf(found)));
}

const char* IniEntryName(IniHandle handle, const char* section, int position)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || store->file.sections == nullptr) {
        return nullptr;
    }
    IniSection* found = FindSectionOfHandle(handle, section);
    if (found == nullptr || found->entries == nullptr) {
        return "";
    }
    return EntryAt(SectionRecordOf(found), position)->name;
}

const char* IniRawValue(IniHandle handle, const char* section, const char* entry)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || store->file.sections == nullptr) {
        return nullptr;
    }
    IniEntry* found = IniFindEntry(FindSectionOfHandle(handle, section), entry);
    return found == nullptr ? "" : found->value;
}

bool IniHasEntry(IniHandle handle, const char* section, const char* entry)
{
    return IniFindEntry(FindSectionOfHandle(handle, section), entry) != nullptr;
}
