#include "settings/name_index.h"

#include <cstring>

namespace {

// Smallest table the index allocates; it doubles whenever it would become half full.
constexpr size_t InitialIndexCapacity = 16;

// The byte with A-Z mapped to a-z.
unsigned char FoldLetter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The name of an indexed node: its first field.
const char* NodeName(const void* node)
{
    return *static_cast<char* const*>(node);
}

// The tag kept in a slot: the low 32 bits of the hash, which also pick the slot.
uint32_t TagOf(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
}

// The slot where name's probe sequence meets either that name or a free slot.
NameSlot* ProbeSlot(const NameIndex& index, uint32_t tag, std::string_view name)
{
    size_t mask = index.capacity - 1;
    size_t position = tag & mask;
    while (index.slots[position].number != 0) {
        const NameSlot& slot = index.slots[position];
        if (slot.tag == tag && NamesEqualFolded(NodeName(index.nodes[slot.number - 1]), name)) {
            break;
        }
        position = (position + 1) & mask;
    }
    return &index.slots[position];
}

// The first free slot of tag's probe sequence; for moving slots, whose names are all distinct.
NameSlot* FreeSlot(const NameIndex& index, uint32_t tag)
{
    size_t mask = index.capacity - 1;
    size_t position = tag & mask;
    while (index.slots[position].number != 0) {
        position = (position + 1) & mask;
    }
    return &index.slots[position];
}

// Moves every slot into a fresh table of the given capacity. The node list shares the table's
// block, with room for as many nodes as the table takes before it grows again.
void ResizeTable(NameIndex& index, size_t capacity)
{
    size_t slotBytes = capacity * sizeof(NameSlot);
    auto* block = static_cast<unsigned char*>(SafeMalloc(slotBytes + capacity / 2 * sizeof(void*)));
    NameIndex grown = index;
    grown.slots = reinterpret_cast<NameSlot*>(block);
    grown.capacity = capacity;
    grown.nodes = reinterpret_cast<void**>(block + slotBytes);
    std::memset(grown.slots, 0, slotBytes);
    for (size_t i = 0; i < index.capacity; ++i) {
        if (index.slots[i].number != 0) {
            *FreeSlot(grown, index.slots[i].tag) = index.slots[i];
        }
    }
    if (index.slots != nullptr) {
        std::memcpy(grown.nodes, index.nodes, index.count * sizeof(void*));
        SafeFree(index.slots);
    }
    index = grown;
}

}  // namespace

bool NamesEqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldLetter(static_cast<unsigned char>(a[i])) != FoldLetter(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

uint64_t FoldedNameHash(std::string_view name)
{
    // FNV-1a over the folded bytes, then a final mix so that the low bits, which pick the
    // slot, depend on every bit of every byte.
    uint64_t hash = 14695981039346656037ull;
    for (char byte : name) {
        hash ^= FoldLetter(static_cast<unsigned char>(byte));
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

void* NameIndexFind(const NameIndex& index, std::string_view name)
{
    if (index.count == 0) {
        return nullptr;
    }
    const NameSlot* slot = ProbeSlot(index, TagOf(FoldedNameHash(name)), name);
    return slot->number == 0 ? nullptr : NameIndexSlotNode(index, slot);
}

NameSlot* NameIndexFindOrReserve(NameIndex& index, std::string_view name)
{
    if ((index.count + 1) * 2 > index.capacity) {
        ResizeTable(index, index.capacity == 0 ? InitialIndexCapacity : index.capacity * 2);
    }
    uint32_t tag = TagOf(FoldedNameHash(name));
    NameSlot* slot = ProbeSlot(index, tag, name);
    if (slot->number == 0) {
        slot->tag = tag;  // kept for the node that will fill it
    }
    return slot;
}

void NameIndexFill(NameIndex& index, NameSlot* slot, void* node)
{
    index.nodes[index.count++] = node;  // the table grew before the slot was reserved
    slot->number = static_cast<uint32_t>(index.count);
}

void* NameIndexSlotNode(const NameIndex& index, const NameSlot* slot)
{
    return index.nodes[slot->number - 1];
}

void* NameIndexNodeAt(const NameIndex& index, int position)
{
    if (index.count == 0) {
        return nullptr;
    }
    if (position <= 0) {
        return index.nodes[0];
    }
    size_t wanted = static_cast<size_t>(position);
    return index.nodes[wanted < index.count ? wanted : index.count - 1];
}

void NameIndexRelease(NameIndex& index)
{
    if (index.slots != nullptr) {
        SafeFree(index.slots);  // the node list goes with it
    }
    index = NameIndex{};
}

bool IniNamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) {
        return false;  // a missing name equals nothing
    }
    return NamesEqualFolded(a, b);
}
