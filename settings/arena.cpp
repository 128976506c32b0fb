#include "settings/arena.h"

#include <cstdint>

#include "settings/address_marks.h"
#include "settings/settings.h"

// The header at the start of every block.
struct ArenaBlock {
    ArenaBlock* next;
    size_t size;  // usable bytes after the header
};

namespace {

// Size of a store's first block: the section records of a default settings file fit in it.
constexpr size_t FirstBlockSize = 2 * 1024;
// Blocks double up to this size, so that the unused rest of the newest block stays small
// against the store while a large store needs few blocks.
constexpr size_t LargestBlockSize = 256 * 1024;
// A piece larger than this gets a block of its own, so that it never leaves a large unused rest.
constexpr size_t OwnBlockPiece = LargestBlockSize / 4;

// The padding that brings address up to a multiple of alignment.
size_t PaddingFor(const char* address, size_t alignment)
{
    return (alignment - reinterpret_cast<uintptr_t>(address) % alignment) % alignment;
}

// A new block of size usable bytes. A block that holds one piece of its own is chained behind
// the newest, which stays the one pieces are carved from; any other becomes the newest.
// Returns the block's first usable byte.
char* AddBlock(Arena& arena, size_t size, bool ownPiece)
{
    auto* block = static_cast<ArenaBlock*>(SafeMalloc(sizeof(ArenaBlock) + size));
    block->size = size;
    arena.held += sizeof(ArenaBlock) + size;
    char* start = reinterpret_cast<char*>(block + 1);
    if (ownPiece && arena.blocks != nullptr) {
        block->next = arena.blocks->next;
        arena.blocks->next = block;
        return start;
    }
    block->next = arena.blocks;
    arena.blocks = block;
    if (!ownPiece) {
        arena.free = start;
        arena.left = size;
        MarkUnaddressable(start, size);
    }
    return start;
}

}  // namespace

void* ArenaTake(Arena& arena, size_t bytes, size_t alignment)
{
    if (alignment < MarkGranule) {
        alignment = MarkGranule;
    }
    size_t needed = bytes + MarkGap;
    if (needed > OwnBlockPiece) {
        char* piece = AddBlock(arena, needed, true);
        MarkUnaddressable(piece + bytes, MarkGap);
        return piece;
    }
    size_t padding = arena.free == nullptr ? 0 : PaddingFor(arena.free, alignment);
    if (arena.free == nullptr || padding + needed > arena.left) {
        size_t size = arena.nextSize == 0 ? FirstBlockSize : arena.nextSize;
        arena.nextSize = size < LargestBlockSize ? size * 2 : LargestBlockSize;
        AddBlock(arena, size < needed ? needed : size, false);
        padding = 0;  // a new block starts aligned for any record
    }
    char* piece = arena.free + padding;
    arena.free = piece + needed;
    arena.left -= padding + needed;
    MarkAddressable(piece, bytes);
    return piece;
}

void ArenaRelease(Arena& arena)
{
    ArenaBlock* block = arena.blocks;
    while (block != nullptr) {
        ArenaBlock* next = block->next;
        MarkAddressable(block + 1, block->size);  // the allocator gets the block back as it gave it
        SafeFree(block);
        block = next;
    }
    arena = Arena{};
}
