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

// The slot where name's probe sequence meets either that name or a free slot.
NameSlot* ProbeSlot(const NameIndex& index, uint64_t hash, std::string_view name)
{
    size_t mask = index.capacity - 1;
    size_t position = static_cast<size_t>(hash) & mask;
    while (index.slots[position].node != nullptr) {
        const NameSlot& slot = index.slots[position];
        if (slot.hash == hash && NamesEqualFolded(NodeName(slot.node), name)) {
            break;
        }
        position = (position + 1) & mask;
    }
    return &index.slots[position];
}

// The first free slot of hash's probe sequence; for moving nodes whose names are all distinct.
NameSlot* FreeSlot(const NameIndex& index, uint64_t hash)
{
    size_t mask = index.capacity - 1;
    size_t position = static_cast<size_t>(hash) & mask;
    while (index.slots[position].node != nullptr) {
        position = (position + 1) & mask;
    }
    return &index.slots[position];
}

// Moves every node into a fresh table of the given capacity.
void ResizeIndex(NameIndex& index, size_t capacity)
{
    NameIndex grown{static_cast<NameSlot*>(SafeMalloc(capacity * sizeof(NameSlot))), capacity, index.count};
    std::memset(grown.slots, 0, capacity * sizeof(NameSlot));
    for (size_t i = 0; i < index.capacity; ++i) {
        const NameSlot& slot = index.slots[i];
        if (slot.node != nullptr) {
            *FreeSlot(grown, slot.hash) = slot;
        }
    }
    if (index.slots != nullptr) {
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
    return ProbeSlot(index, FoldedNameHash(name), name)->node;
}

NameSlot* NameIndexFindOrReserve(NameIndex& index, std::string_view name)
{
    if ((index.count + 1) * 2 > index.capacity) {
        ResizeIndex(index, index.capacity == 0 ? InitialIndexCapacity : index.capacity * 2);
    }
    uint64_t hash = FoldedNameHash(name);
    NameSlot* slot = ProbeSlot(index, hash, name);
    if (slot->node == nullptr) {
        slot->hash = hash;  // kept for the node that will fill it
    }
    return slot;
}

void NameIndexFill(NameIndex& index, NameSlot* slot, void* node)
{
    slot->node = node;
    ++index.count;
}

void NameIndexRelease(NameIndex& index)
{
    if (index.slots != nullptr) {
        SafeFree(index.slots);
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
