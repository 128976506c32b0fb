// The store table, sections and entries: create and release, find, append and set, counts and
// enumeration by position.
#include <cstring>

#include "settings/name_index.h"
#include "settings/settings.h"
#include "settings/store_internal.h"

namespace {

// The store table: a slot is free while it holds null.
StoreRecord* IniStores[IniSlotCount] = {};

// The text up to its first zero byte, the part a stored text keeps.
std::string_view CutAtZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// A new section record named by a copy of name, chained to itself.
IniSection* NewSection(std::string_view name)
{
    auto* record = static_cast<SectionRecord*>(SafeMalloc(sizeof(SectionRecord)));
    *record = SectionRecord{};
    IniSection& section = record->section;
    section.name = CopyText(name);
    section.next = &section;
    section.prev = &section;
    return &section;
}

// A new entry named by a copy of name, chained to itself, with no value yet.
IniEntry* NewEntry(std::string_view name)
{
    auto* entry = static_cast<IniEntry*>(SafeMalloc(sizeof(IniEntry)));
    *entry = IniEntry{CopyText(name), nullptr, entry, entry};
    return entry;
}

// The section named name, appended at the tail of the store's chain when missing.
IniSection* FindOrAppendSection(StoreRecord* store, std::string_view name)
{
    NameSlot* slot = NameIndexFindOrReserve(store->sectionIndex, name);
    if (slot->number != 0) {
        return static_cast<IniSection*>(NameIndexSlotNode(store->sectionIndex, slot));
    }
    IniSection* section = NewSection(name);
    if (store->lastSection == nullptr) {
        store->file.sections = section;
    } else {
        store->lastSection->next = section;
        section->prev = store->lastSection;
    }
    store->lastSection = section;
    NameIndexFill(store->sectionIndex, slot, section);
    return section;
}

// The entry named name, appended at the tail of the section's chain when missing.
IniEntry* FindOrAppendEntry(IniSection* section, std::string_view name)
{
    SectionRecord* record = SectionRecordOf(section);
    NameSlot* slot = NameIndexFindOrReserve(record->entryIndex, name);
    if (slot->number != 0) {
        return static_cast<IniEntry*>(NameIndexSlotNode(record->entryIndex, slot));
    }
    IniEntry* entry = NewEntry(name);
    if (record->lastEntry == nullptr) {
        section->entries = entry;
    } else {
        record->lastEntry->next = entry;
        entry->prev = record->lastEntry;
    }
    record->lastEntry = entry;
    NameIndexFill(record->entryIndex, slot, entry);
    return entry;
}

// Releases every entry of the section, then the section itself.
void ReleaseSection(IniSection* section)
{
    IniEntry* entry = section->entries;
    while (entry != nullptr) {
        IniEntry* next = entry->next == entry ? nullptr : entry->next;
        SafeFree(entry->name);
        SafeFree(entry->value);
        SafeFree(entry);
        entry = next;
    }
    SectionRecord* record = SectionRecordOf(section);
    NameIndexRelease(record->entryIndex);
    SafeFree(section->name);
    SafeFree(record);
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

char* CopyText(std::string_view text)
{
    auto* copy = static_cast<char*>(SafeMalloc(text.size() + 1));
    if (!text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    return copy;
}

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
    return static_cast<IniSection*>(NameIndexFind(store->sectionIndex, CutAtZero(name)));
}

IniEntry* FindEntryByName(IniSection* section, std::string_view name)
{
    return static_cast<IniEntry*>(NameIndexFind(SectionRecordOf(section)->entryIndex, CutAtZero(name)));
}

void StoreValue(StoreRecord* store, std::string_view section, std::string_view entry, std::string_view value)
{
    IniEntry* target = FindOrAppendEntry(FindOrAppendSection(store, CutAtZero(section)), CutAtZero(entry));
    char* copy = CopyText(CutAtZero(value));
    if (target->value != nullptr) {
        SafeFree(target->value);
    }
    target->value = copy;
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
    IniSection* section = store->file.sections;
    while (section != nullptr) {
        IniSection* next = section->next == section ? nullptr : section->next;
        ReleaseSection(section);
        section = next;
    }
    NameIndexRelease(store->sectionIndex);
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
    return FindOrAppendSection(store, name);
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
    // The index lists the sections in chain order, so a position needs no walk.
    return static_cast<IniSection*>(NameIndexNodeAt(store->sectionIndex, position))->name;
}

int IniEntryCount(IniHandle handle, const char* section)
{
    IniSection* found = FindSectionOfHandle(handle, section);
    return found == nullptr ? 0 : static_cast<int>(SectionRecordOf(found)->entryIndex.count);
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
    return static_cast<IniEntry*>(NameIndexNodeAt(SectionRecordOf(found)->entryIndex, position))->name;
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
