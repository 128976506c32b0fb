// The store table, sections and entries: create and release, find, append and set, counts and
// enumeration by position, and the kept texts the address checker may read.
#include "settings/store.h"

#include <cstring>

#include "settings/address_marks.h"
#include "settings/arena.h"
#include "settings/name_index.h"
#include "settings/store_texts.h"

namespace {

// The store table: a slot is free while it holds null.
StoreRecord* IniStores[IniSlotCount] = {};

// Room of a section index's first position list; it doubles when full.
constexpr size_t InitialPositionRoom = 2 * SmallSectionEntries;
// Entries of a section from which its index, when it must grow, makes room at once for all the
// entries the store's list still has room for: a parse reserved that room for the entries it
// expects, so one large section does not grow its index step by step.
constexpr size_t LargeSectionEntries = 4096;
// Room of the first lists of pages, entries and entry indexes; each doubles when full.
constexpr size_t InitialPageRoom = 8;
constexpr size_t InitialEntryRoom = 64;
constexpr size_t InitialIndexRoom = 4;

// The number of the node of the index whose name, as nameOf gives it for a number, equals name,
// or 0; the probe is left where a node of that name goes.
template <typename NameOf>
uint32_t FindInIndex(const NameIndex& index, std::string_view name, NameProbe& probe, NameOf nameOf)
{
    probe = NameIndexProbe(index, name);
    for (uint32_t number = NameIndexNext(index, probe); number != 0; number = NameIndexNext(index, probe)) {
        if (NamesEqualFolded(nameOf(number), name)) {
            return number;
        }
    }
    return 0;
}

// The number (from 1) of the store's section named name, or 0, by the section index.
uint32_t FindSectionNumber(const StoreRecord* store, std::string_view name, NameProbe& probe)
{
    return FindInIndex(store->sectionIndex, name, probe,
                       [store](uint32_t number) { return TextOf(store->texts, SectionAt(store, number - 1).name); });
}

// The number of the entry named name in an entry index, or 0; its numbers are those of the
// store's entries.
uint32_t FindIndexedEntry(const StoreRecord* store, const NameIndex& names, std::string_view name, NameProbe& probe)
{
    return FindInIndex(names, name, probe,
                       [store](uint32_t number) { return TextOf(store->texts, EntryNumbered(store, number).name); });
}

// The free slot of an index where a node named name goes, for a name the index does not hold.
NameProbe FreeSlotFor(const NameIndex& index, std::string_view name)
{
    NameProbe probe = NameIndexProbe(index, name);
    while (NameIndexNext(index, probe) != 0) {
        // a node of another name with the same tag
    }
    return probe;
}

// A block of SafeMalloc'd memory for count items of size bytes holding the first used items of
// old, which is released; for the lists that grow as they fill.
void* ResizeList(void* old, size_t used, size_t count, size_t size)
{
    void* resized = SafeMalloc(count * size);
    if (old != nullptr) {
        std::memcpy(resized, old, used * size);
        SafeFree(old);
    }
    return resized;
}

// Makes room in the entry list for at least room entries.
void GrowEntries(StoreRecord* store, size_t room)
{
    if (room > store->entryRoom) {
        store->entries = static_cast<EntryRecord*>(ResizeList(store->entries, store->entryCount, room, sizeof(EntryRecord)));
        store->entryRoom = room;
    }
}

// The text's reference in the store: the kept one, or a new added copy.
TextRef StoredRef(StoreRecord* store, TextSpan text)
{
    return text.ref != NoTextRef ? text.ref : AddText(store->texts, store->arena, text.text);
}

// A new section record at the end of the store's section list, named by name.
IniSection* NewSection(StoreRecord* store, TextSpan name)
{
    size_t position = store->sectionIndex.count;
    size_t page = position / SectionPageSize;
    if (position % SectionPageSize == 0) {
        if (page == store->pageRoom) {
            size_t room = store->pageRoom == 0 ? InitialPageRoom : store->pageRoom * 2;
            store->sectionPages = static_cast<IniSection**>(
                ResizeList(store->sectionPages, page, room, sizeof(IniSection*)));
            store->pageRoom = room;
        }
        store->sectionPages[page] = static_cast<IniSection*>(
            ArenaTake(store->arena, SectionPageSize * sizeof(IniSection), RecordAlignment));
    }
    IniSection& section = store->sectionPages[page][position % SectionPageSize];
    section = IniSection{StoredRef(store, name), 0, 0};
    return &section;
}

// A new entry named by name, with no value yet, at the end of no chain; its number.
uint32_t NewEntry(StoreRecord* store, TextSpan name)
{
    if (store->entryCount == store->entryRoom) {
        GrowEntries(store, store->entryRoom == 0 ? InitialEntryRoom : store->entryRoom * 2);
    }
    store->entries[store->entryCount] = EntryRecord{StoredRef(store, name), NoTextRef, 0};
    return static_cast<uint32_t>(++store->entryCount);
}

// The entry index numbered number (from 1).
EntryIndex& IndexNumbered(const StoreRecord* store, uint32_t number)
{
    return store->indexes[number - 1];
}

// A new empty entry index; its number.
uint32_t NewIndex(StoreRecord* store)
{
    if (store->indexCount == store->indexRoom) {
        size_t room = store->indexRoom == 0 ? InitialIndexRoom : store->indexRoom * 2;
        store->indexes = static_cast<EntryIndex*>(ResizeList(store->indexes, store->indexCount, room, sizeof(EntryIndex)));
        store->indexRoom = room;
    }
    store->indexes[store->indexCount] = EntryIndex{};
    return static_cast<uint32_t>(++store->indexCount);
}

// Makes the position list of an index whose entries were numbered in turn from firstEntry.
void ListPositions(EntryIndex& index, uint32_t firstEntry)
{
    size_t room = InitialPositionRoom;
    while (room <= index.names.count) {
        room *= 2;
    }
    index.positions = static_cast<uint32_t*>(SafeMalloc(room * sizeof(uint32_t)));
    index.room = room;
    for (size_t position = 0; position < index.names.count; ++position) {
        index.positions[position] = firstEntry + static_cast<uint32_t>(position);
    }
}

// Puts entry number at the end of the index of the section whose first entry is firstEntry, in
// the free slot where the probe for its name stands.
void IndexEntryAt(EntryIndex& index, uint32_t firstEntry, const NameProbe& probe, uint32_t number)
{
    if (index.positions == nullptr && number != firstEntry + index.names.count) {
        ListPositions(index, firstEntry);
    }
    if (index.positions != nullptr) {
        if (index.names.count == index.room) {
            size_t room = index.room * 2;
            index.positions = static_cast<uint32_t*>(ResizeList(index.positions, index.room, room, sizeof(uint32_t)));
            index.room = room;
        }
        index.positions[index.names.count] = number;
    }
    NameIndexFill(index.names, probe, number);
    index.lastEntry = number;
}

// The number of the entry at position (which must exist) of an indexed section.
uint32_t IndexedEntryAt(const EntryIndex& index, const IniSection* section, size_t position)
{
    return index.positions != nullptr ? index.positions[position] : section->firstEntry + static_cast<uint32_t>(position);
}

// Gives a section that has outgrown a short scan the index of its entries.
void BuildEntryIndex(StoreRecord* store, IniSection* section)
{
    uint32_t indexNumber = NewIndex(store);
    EntryIndex& index = IndexNumbered(store, indexNumber);
    // The names of a chain are all different, so each goes to the free slot its probe meets.
    for (uint32_t number = section->firstEntry; number != 0; number = EntryNumbered(store, number).next) {
        NameIndexMakeRoom(index.names);
        const char* name = TextOf(store->texts, EntryNumbered(store, number).name);
        IndexEntryAt(index, section->firstEntry, FreeSlotFor(index.names, name), number);
    }
    section->index = indexNumber;
}

// The entry named name of an indexed section, appended at the tail of its chain when missing.
EntryRecord& FindOrAppendIndexedEntry(StoreRecord* store, IniSection* section, TextSpan name)
{
    EntryIndex* index = &IndexNumbered(store, section->index);
    if (index->names.count >= LargeSectionEntries && NameIndexIsFull(index->names)) {
        NameIndexReserve(index->names, index->names.count + 1 + (store->entryRoom - store->entryCount));
    }
    NameIndexMakeRoom(index->names);
    NameProbe probe{};
    uint32_t found = FindIndexedEntry(store, index->names, name.text, probe);
    if (found != 0) {
        return EntryNumbered(store, found);
    }
    uint32_t number = NewEntry(store, name);  // moves the entries, never the indexes
    EntryNumbered(store, index->lastEntry).next = number;
    IndexEntryAt(*index, section->firstEntry, probe, number);
    return EntryNumbered(store, number);
}

// The entry named name, appended at the tail of the section's chain when missing. A small
// section is scanned; the entry that makes it large gives it an index.
EntryRecord& FindOrAppendEntry(StoreRecord* store, IniSection* section, TextSpan name)
{
    if (section->index != 0) {
        return FindOrAppendIndexedEntry(store, section, name);
    }
    size_t count = 0;
    uint32_t last = 0;
    for (uint32_t number = section->firstEntry; number != 0; number = EntryNumbered(store, number).next) {
        if (NamesEqualFolded(TextOf(store->texts, EntryNumbered(store, number).name), name.text)) {
            return EntryNumbered(store, number);
        }
        last = number;
        ++count;
    }
    uint32_t number = NewEntry(store, name);
    if (last == 0) {
        section->firstEntry = number;
    } else {
        EntryNumbered(store, last).next = number;
    }
    if (count + 1 > SmallSectionEntries) {
        BuildEntryIndex(store, section);
    }
    return EntryNumbered(store, number);
}

// Number of entries of the section.
size_t EntryCountOf(const StoreRecord* store, const IniSection* section)
{
    if (section->index != 0) {
        return IndexNumbered(store, section->index).names.count;
    }
    size_t count = 0;
    for (uint32_t number = section->firstEntry; number != 0; number = EntryNumbered(store, number).next) {
        ++count;
    }
    return count;
}

// The number of the entry at position of a section that has entries, clamped to the first and last.
uint32_t EntryAt(const StoreRecord* store, const IniSection* section, int position)
{
    size_t wanted = position < 0 ? 0 : static_cast<size_t>(position);
    if (section->index != 0) {
        const EntryIndex& index = IndexNumbered(store, section->index);
        return IndexedEntryAt(index, section, wanted < index.names.count ? wanted : index.names.count - 1);
    }
    uint32_t number = section->firstEntry;
    for (; wanted > 0 && EntryNumbered(store, number).next != 0; --wanted) {
        number = EntryNumbered(store, number).next;
    }
    return number;
}

// Releases the tables of every entry index and the list that holds them.
void ReleaseEntryIndexes(StoreRecord* store)
{
    for (size_t number = 1; number <= store->indexCount; ++number) {
        EntryIndex& index = IndexNumbered(store, static_cast<uint32_t>(number));
        NameIndexRelease(index.names);
        if (index.positions != nullptr) {
            SafeFree(index.positions);
        }
    }
    if (store->indexes != nullptr) {
        SafeFree(store->indexes);
    }
}

// True when the record lies among the count records from first.
bool IsAmong(const IniSection* record, const IniSection* first, size_t count)
{
    const auto address = reinterpret_cast<uintptr_t>(record);
    const auto start = reinterpret_cast<uintptr_t>(first);
    return address >= start && address < start + count * sizeof(IniSection);
}

// The live store whose section pages hold the section record, or null.
const StoreRecord* StoreOfSection(const IniSection* section)
{
    for (const StoreRecord* store : IniStores) {
        if (store == nullptr) {
            continue;
        }
        const size_t pages = (store->sectionIndex.count + SectionPageSize - 1) / SectionPageSize;
        for (size_t page = 0; page < pages; ++page) {
            if (IsAmong(section, store->sectionPages[page], SectionPageSize)) {
                return store;
            }
        }
    }
    return nullptr;
}

// A span of kept bytes that a text and its zero byte take.
struct KeptSpan {
    const char* start;
    size_t bytes;
};

// Adds the kept text's span to the list (room for every text of the store); added texts are
// left out.
void NoteKeptText(const StoreTexts& texts, TextRef ref, KeptSpan* spans, size_t& count)
{
    if (IsKeptText(ref)) {
        const char* text = TextOf(texts, ref);
        spans[count++] = KeptSpan{text, std::strlen(text) + 1};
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

// True when the store has no sections: the readers then give null rather than "".
bool HasNoSections(const StoreRecord* store)
{
    return store == nullptr || store->sectionIndex.count == 0;
}

}  // namespace

StoreRecord* FindStore(IniHandle handle)
{
    if (handle < 0 || handle >= IniSlotCount) {
        return nullptr;
    }
    return IniStores[handle];
}

IniSection& SectionAt(const StoreRecord* store, size_t position)
{
    return store->sectionPages[position / SectionPageSize][position % SectionPageSize];
}

EntryRecord& EntryNumbered(const StoreRecord* store, uint32_t number)
{
    return store->entries[number - 1];
}

IniSection* FindSectionByName(StoreRecord* store, std::string_view name)
{
    NameProbe probe{};
    uint32_t number = FindSectionNumber(store, name, probe);
    return number == 0 ? nullptr : &SectionAt(store, number - 1);
}

uint32_t FindEntryByName(const StoreRecord* store, const IniSection* section, std::string_view name)
{
    if (section->index != 0) {
        NameProbe probe{};
        return FindIndexedEntry(store, IndexNumbered(store, section->index).names, name, probe);
    }
    for (uint32_t number = section->firstEntry; number != 0; number = EntryNumbered(store, number).next) {
        if (NamesEqualFolded(TextOf(store->texts, EntryNumbered(store, number).name), name)) {
            return number;
        }
    }
    return 0;
}

const char* FindRawValue(IniHandle handle, const char* section, const char* entry)
{
    StoreRecord* store = FindStore(handle);
    IniSection* found = FindSectionOfHandle(handle, section);
    if (found == nullptr || entry == nullptr) {
        return nullptr;
    }
    uint32_t number = FindEntryByName(store, found, entry);
    return number == 0 ? nullptr : TextOf(store->texts, EntryNumbered(store, number).value);
}

IniSection* StoreSection(StoreRecord* store, TextSpan name)
{
    NameIndexMakeRoom(store->sectionIndex);
    NameProbe probe{};
    uint32_t found = FindSectionNumber(store, name.text, probe);
    if (found != 0) {
        return &SectionAt(store, found - 1);
    }
    IniSection* section = NewSection(store, name);
    NameIndexFill(store->sectionIndex, probe, static_cast<uint32_t>(store->sectionIndex.count + 1));
    return section;
}

void StoreEntryValue(StoreRecord* store, IniSection* section, TextSpan entry, TextSpan value)
{
    EntryRecord& target = FindOrAppendEntry(store, section, entry);
    if (value.ref != NoTextRef) {
        // A kept value lies where the parser found it; an added one it replaces is given back.
        if (target.value != NoTextRef) {
            DropText(store->texts, target.value);
        }
        target.value = value.ref;
    } else if (target.value == NoTextRef) {
        target.value = AddText(store->texts, store->arena, value.text);
    } else {
        ReplaceText(store->texts, store->arena, &target.value, value.text);
    }
}

void ReserveStore(StoreRecord* store, size_t sections, size_t entries)
{
    NameIndexReserve(store->sectionIndex, store->sectionIndex.count + sections);
    GrowEntries(store, store->entryCount + entries);
}

void TrimStore(StoreRecord* store)
{
    // Most of the reserved room is used for the usual files; a list used for less than three
    // quarters is cut to its size.
    if (store->entryCount * 4 < store->entryRoom * 3) {
        size_t room = store->entryCount == 0 ? 1 : store->entryCount;
        store->entries = static_cast<EntryRecord*>(ResizeList(store->entries, store->entryCount, room, sizeof(EntryRecord)));
        store->entryRoom = room;
    }
    NameIndexTrim(store->sectionIndex);
    for (size_t number = 0; number < store->indexCount; ++number) {
        NameIndexTrim(store->indexes[number].names);
    }
}

void MarkKeptTexts(const StoreRecord* store)
{
    if (!AddressMarksChecked || store->texts.keptBlock == nullptr) {
        return;
    }
    // The spans are found while every byte can still be read, then all else is marked.
    const size_t most = store->sectionIndex.count + 2 * store->entryCount;
    auto* spans = static_cast<KeptSpan*>(SafeMalloc(most * sizeof(KeptSpan)));
    size_t count = 0;
    for (size_t position = 0; position < store->sectionIndex.count; ++position) {
        const IniSection& section = SectionAt(store, position);
        NoteKeptText(store->texts, section.name, spans, count);
        for (uint32_t number = section.firstEntry; number != 0; number = EntryNumbered(store, number).next) {
            NoteKeptText(store->texts, EntryNumbered(store, number).name, spans, count);
            NoteKeptText(store->texts, EntryNumbered(store, number).value, spans, count);
        }
    }
    HideKeptBytes(store->texts);
    for (size_t span = 0; span < count; ++span) {
        MarkAddressable(spans[span].start, spans[span].bytes);
    }
    SafeFree(spans);
}

size_t StoreHeldBytes(const StoreRecord* store)
{
    size_t bytes = store->arena.held + TextsHeldBytes(store->texts) + store->entryRoom * sizeof(EntryRecord) +
                   store->indexRoom * sizeof(EntryIndex) + store->sectionIndex.capacity * sizeof(NameSlot) +
                   store->pageRoom * sizeof(IniSection*);
    for (size_t number = 1; number <= store->indexCount; ++number) {
        const EntryIndex& index = store->indexes[number - 1];
        bytes += index.names.capacity * sizeof(NameSlot) + index.room * sizeof(uint32_t);
    }
    return bytes;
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
            std::strncpy(store->name, name, sizeof(store->name) - 1);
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
    if (store->entries != nullptr) {
        SafeFree(store->entries);
    }
    if (store->sectionPages != nullptr) {
        SafeFree(store->sectionPages);
    }
    NameIndexRelease(store->sectionIndex);
    ReleaseTexts(store->texts);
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
    return StoreSection(store, TextSpan{name, NoTextRef});
}

IniEntry IniFindEntry(const IniSection* section, const char* name)
{
    const StoreRecord* store = section == nullptr || name == nullptr ? nullptr : StoreOfSection(section);
    if (store == nullptr) {
        return IniEntry{nullptr, nullptr};
    }
    uint32_t number = FindEntryByName(store, section, name);
    if (number == 0) {
        return IniEntry{nullptr, nullptr};
    }
    const EntryRecord& entry = EntryNumbered(store, number);
    return IniEntry{TextOf(store->texts, entry.name), TextOf(store->texts, entry.value)};
}

void IniSetValue(IniHandle handle, const char* section, const char* entry, const char* value)
{
    StoreRecord* store = FindStore(handle);
    if (store == nullptr || section == nullptr || entry == nullptr || value == nullptr) {
        return;
    }
    StoreEntryValue(store, StoreSection(store, TextSpan{section, NoTextRef}), TextSpan{entry, NoTextRef},
                    TextSpan{value, NoTextRef});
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
    if (HasNoSections(store)) {
        return "";
    }
    // The section list holds the sections in order, so a position needs no walk.
    size_t count = store->sectionIndex.count;
    size_t wanted = position < 0 ? 0 : static_cast<size_t>(position);
    return TextOf(store->texts, SectionAt(store, wanted < count ? wanted : count - 1).name);
}

int IniEntryCount(IniHandle handle, const char* section)
{
    IniSection* found = FindSectionOfHandle(handle, section);
    return found == nullptr ? 0 : static_cast<int>(EntryCountOf(FindStore(handle), found));
}

const char* IniEntryName(IniHandle handle, const char* section, int position)
{
    StoreRecord* store = FindStore(handle);
    if (HasNoSections(store)) {
        return nullptr;
    }
    IniSection* found = FindSectionOfHandle(handle, section);
    if (found == nullptr || found->firstEntry == 0) {
        return "";
    }
    return TextOf(store->texts, EntryNumbered(store, EntryAt(store, found, position)).name);
}

const char* IniRawValue(IniHandle handle, const char* section, const char* entry)
{
    if (HasNoSections(FindStore(handle))) {
        return nullptr;
    }
    const char* value = FindRawValue(handle, section, entry);
    return value == nullptr ? "" : value;
}

bool IniHasEntry(IniHandle handle, const char* section, const char* entry)
{
    return FindRawValue(handle, section, entry) != nullptr;
}
