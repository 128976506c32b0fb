// The record memory of one store: pages of section records and the pieces that hold texts added
// after a load are carved one after another from large blocks that the store owns, instead of
// one allocation each, and all go back together when the store is released. Under
// AddressSanitizer every piece is followed by an unaddressable gap and the unused rest of a block
// is unaddressable, so that a read past the end of a piece is still caught.
#pragma once

#include <cstddef>

struct ArenaBlock;

// The blocks of one store; all zero is an empty arena.
struct Arena {
    ArenaBlock* blocks;  // the newest first; pieces are carved from the newest
    char* free;          // the next unused byte of the block pieces are carved from; null at first
    size_t left;         // unused bytes there
    size_t nextSize;     // bytes of the next block to allocate
    size_t held;         // bytes of all blocks together
};

// Alignment of the pieces that hold records.
inline constexpr size_t RecordAlignment = alignof(void*);

// A piece of bytes bytes aligned to alignment (a power of two, at most RecordAlignment).
// Never null: blocks come from SafeMalloc.
void* ArenaTake(Arena& arena, size_t bytes, size_t alignment);
// Releases every block and leaves the arena empty.
void ArenaRelease(Arena& arena);
