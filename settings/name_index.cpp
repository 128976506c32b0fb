// Folded names and the index from names to node numbers; see name_index.h.
#include "settings/name_index.h"

#include <cstring>

#include "settings/settings.h"

namespace {

// Smallest table the index allocates; it doubles whenever it would become too full.
constexpr size_t InitialIndexCapacity = 16;

// A word with every byte equal to 1.
constexpr uint64_t EveryByte = 0x0101010101010101ull;

// Up to eight bytes of text as one word, the missing high bytes zero. Reads exactly count bytes.
uint64_t LoadWord(const char* text, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, text, count);
    return word;
}

// The eight bytes of word with A-Z mapped to a-z and every other byte kept, all at once: a byte
// below 128 whose low seven bits lie in 'A'..'Z' gets the letter-case bit 0x20.
uint64_t FoldWord(uint64_t word)
{
    uint64_t low = word & (0x7f * EveryByte);
    uint64_t fromA = low + (0x80 - 'A') * EveryByte;       // top bit set where low >= 'A'
    uint64_t pastZ = low + (0x80 - 'Z' - 1) * EveryByte;   // top bit set where low > 'Z'
    uint64_t upper = fromA & ~pastZ & ~word & (0x80 * EveryByte);
    return word | (upper >> 2);
}

// The hash so far with one more word of name mixed in.
uint64_t MixWord(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9ull;
    return hash ^ (hash >> 31);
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

// Moves every slot into a fresh table of the given capacity.
void ResizeTable(NameIndex& index, size_t capacity)
{
    NameIndex grown = index;
    grown.slots = static_cast<NameSlot*>(SafeZeroedMalloc(capacity, sizeof(NameSlot)));
    grown.capacity = capacity;
    for (size_t i = 0; i < index.capacity; ++i) {
        if (index.slots[i].number != 0) {
            *FreeSlot(grown, index.slots[i].tag) = index.slots[i];
        }
    }
    if (index.slots != nullptr) {
        SafeFree(index.slots);
    }
    index = grown;
}

// The capacity, a power of two, that holds count nodes without growing.
size_t CapacityFor(size_t count)
{
    size_t capacity = InitialIndexCapacity;
    while (NameTableFull(count - (count > 0 ? 1 : 0), capacity)) {
        capacity *= 2;
    }
    return capacity;
}

}  // namespace

bool NamesEqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        if (FoldWord(LoadWord(a.data() + i, 8)) != FoldWord(LoadWord(b.data() + i, 8))) {
            return false;
        }
    }
    size_t rest = a.size() - i;
    return rest == 0 || FoldWord(LoadWord(a.data() + i, rest)) == FoldWord(LoadWord(b.data() + i, rest));
}

uint64_t FoldedNameHash(std::string_view name)
{
    // Eight folded bytes at a time, each word mixed in by a multiplication, then a final mix so
    // that the low bits, which pick the slot, depend on every bit of every byte.
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ name.size();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        hash = MixWord(hash, FoldWord(LoadWord(name.data() + i, 8)));
    }
    if (i < name.size()) {
        hash = MixWord(hash, FoldWord(LoadWord(name.data() + i, name.size() - i)));
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

void NameIndexGrow(NameIndex& index)
{
    ResizeTable(index, index.capacity == 0 ? InitialIndexCapacity : index.capacity * 2);
}

void NameIndexReserve(NameIndex& index, size_t count)
{
    size_t capacity = CapacityFor(count);
    if (capacity > index.capacity) {
        ResizeTable(index, capacity);
    }
}

void NameIndexTrim(NameIndex& index)
{
    size_t capacity = CapacityFor(index.count);
    if (index.capacity > 2 * capacity) {
        ResizeTable(index, capacity);
    }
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
