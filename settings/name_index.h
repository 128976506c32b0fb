// Names of the settings store: comparison with ASCII letters folded, and an index from such
// names to the numbers of nodes, so that finding a section or entry never walks its chain. The
// index holds numbers and tags only, never names: a lookup hands its owner the numbers whose
// tag matches, one at a time, and the owner compares their names itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/store_records.h"

// Where the lookup of one name stands in an index: the name's tag and the slot it looks at next.
struct NameProbe {
    uint32_t tag;
    size_t position;
};

// True when the two spans are equal with A-Z folded to a-z and every other byte exact.
bool NamesEqualFolded(std::string_view a, std::string_view b);
// Hash of the name with A-Z folded to a-z, so that equal names hash alike.
uint64_t FoldedNameHash(std::string_view name);
// Doubles the table, or makes the first one.
void NameIndexGrow(NameIndex& index);
// Grows the table so that count nodes fit without growing it again.
void NameIndexReserve(NameIndex& index, size_t count);
// Shrinks a table that reserved far more room than its nodes need.
void NameIndexTrim(NameIndex& index);
// Releases the index's table and leaves it empty.
void NameIndexRelease(NameIndex& index);

// The steps of a lookup are defined here, so that a lookup, which runs for every name a parse or
// a set meets, costs no calls besides the hash and the owner's comparisons.

// True when a table of capacity slots holding count nodes has no room for one more: a table
// more than four fifths full, at which load a probe still ends within a few slots.
constexpr bool NameTableFull(size_t count, size_t capacity)
{
    return (count + 1) * 5 > capacity * 4;
}

// True when the next node added would grow the table.
inline bool NameIndexIsFull(const NameIndex& index)
{
    return NameTableFull(index.count, index.capacity);
}

// Grows the table when one more node would make it too full; a probe started afterwards stays
// valid until its free slot is filled.
inline void NameIndexMakeRoom(NameIndex& index)
{
    if (NameIndexIsFull(index)) {
        NameIndexGrow(index);
    }
}

// Starts the lookup of name in the index: the low 32 bits of its hash are its tag and pick the
// first slot.
inline NameProbe NameIndexProbe(const NameIndex& index, std::string_view name)
{
    const auto tag = static_cast<uint32_t>(FoldedNameHash(name));
    return NameProbe{tag, index.capacity == 0 ? 0 : tag & (index.capacity - 1)};
}

// The number of the next node whose tag is the name's (its name may still differ), or 0 when the
// lookup has met a free slot: no node has the name, and the probe stands where one goes.
inline uint32_t NameIndexNext(const NameIndex& index, NameProbe& probe)
{
    if (index.capacity == 0) {
        return 0;
    }
    const size_t mask = index.capacity - 1;
    while (index.slots[probe.position].number != 0) {
        const NameSlot& slot = index.slots[probe.position];
        probe.position = (probe.position + 1) & mask;
        if (slot.tag == probe.tag) {
            return slot.number;
        }
    }
    return 0;
}

// Gives the free slot where the finished probe stands to the node numbered number.
inline void NameIndexFill(NameIndex& index, const NameProbe& probe, uint32_t number)
{
    index.slots[probe.position] = NameSlot{probe.tag, number};
    ++index.count;  // the table grew before the probe started
}
