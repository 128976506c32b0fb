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
// Starts the lookup of name in the index.
NameProbe NameIndexProbe(const NameIndex& index, std::string_view name);
// The number of the next node whose tag is the name's (its name may still differ), or 0 when the
// lookup has met a free slot: no node has the name, and the probe stands where one goes.
uint32_t NameIndexNext(const NameIndex& index, NameProbe& probe);
// Grows the table when one more node would make it too full; a probe started afterwards stays
// valid until its free slot is filled.
void NameIndexMakeRoom(NameIndex& index);
// Gives the free slot where the finished probe stands to the node numbered number.
void NameIndexFill(NameIndex& index, const NameProbe& probe, uint32_t number);
// Grows the table so that count nodes fit without growing it again.
void NameIndexReserve(NameIndex& index, size_t count);
// Shrinks a table that reserved far more room than its nodes need.
void NameIndexTrim(NameIndex& index);
// True when the next node added would grow the table.
bool NameIndexIsFull(const NameIndex& index);
// Releases the index's table and leaves it empty.
void NameIndexRelease(NameIndex& index);
