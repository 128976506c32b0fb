// Names of the settings store: comparison with ASCII letters folded, and an index from such
// names to the numbers of chain nodes so that finding a section or entry never walks its chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/store_internal.h"

// True when the two spans are equal with A-Z folded to a-z and every other byte exact.
bool NamesEqualFolded(std::string_view a, std::string_view b);
// Hash of the name with A-Z folded to a-z, so that equal names hash alike.
uint64_t FoldedNameHash(std::string_view name);
// The number of the node indexed under a name equal to name, or 0.
uint32_t NameIndexFind(const NameIndex& index, std::string_view name, NodeNames names);
// The slot of the node indexed under a name equal to name; when there is none, the free slot
// where such a node goes: the caller then fills it with NameIndexFill. Grows the table first,
// so that the slot stays valid until it is filled.
NameSlot* NameIndexFindOrReserve(NameIndex& index, std::string_view name, NodeNames names);
// Gives the free slot that NameIndexFindOrReserve returned to the node numbered number.
void NameIndexFill(NameIndex& index, NameSlot* slot, uint32_t number);
// Grows the table so that count nodes fit without growing it again.
void NameIndexReserve(NameIndex& index, size_t count);
// Shrinks a table that reserved far more room than its nodes need.
void NameIndexTrim(NameIndex& index);
// True when the next node added would grow the table.
bool NameIndexIsFull(const NameIndex& index);
// Releases the index's table and leaves it empty.
void NameIndexRelease(NameIndex& index);
