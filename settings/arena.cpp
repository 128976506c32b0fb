#include "settings/arena.h"

#include <cstdint>
#include <cstring>

#include "settings/settings.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARENA_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_POISONS 1
#endif
#endif

#ifdef ARENA_POISONS
#include <sanitizer/asan_interface.h>
#endif

// The header at the start of every block.
struct ArenaBlock {
    ArenaBlock* next;
    size_t size;  // usable bytes after the header
};

namespace {

// Size of a store's first block: a default settings file fits in it.
constexpr size_t FirstBlockSize = 8 * 1024;
// Blocks double up to this size, so that the unused rest of the newest block stays small
// against the store while a large store needs few blocks.
constexpr size_t LargestBlockSize = 256 * 1024;
// A piece larger than this gets a block of its own, so that it never leaves a large unused rest.
constexpr size_t OwnBlockPiece = LargestBlockSize / 4;

#ifdef ARENA_POISONS
// Bytes left unaddressable after every piece, and the checker's granule.
constexpr size_t PieceGap = 16;
constexpr size_t PieceAlignment = 8;

// Makes the bytes unaddressable for the checker.
void Poison(void* start, size_t bytes)
{
    __asan_poison_memory_region(start, bytes);
}

// Makes the bytes addressable again.
void Unpoison(void* start, size_t bytes)
{
    __asan_unpoison_memory_region(start, bytes);
}
#else
constexpr size_t PieceGap = 0;
constexpr size_t PieceAlignment = 1;

// Without the checker there is nothing to mark.
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
#endif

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
        Poison(start, size);
    }
    return start;
}

}  // namespace

void* ArenaTake(Arena& arena, size_t bytes, size_t alignment)
{
    if (alignment < PieceAlignment) {
        alignment = PieceAlignment;
    }
    size_t needed = bytes + PieceGap;
    if (needed > OwnBlockPiece) {
        char* piece = AddBlock(arena, needed, true);
        Poison(piece + bytes, PieceGap);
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
    Unpoison(piece, bytes);
    return piece;
}

char* ArenaCopyText(Arena& arena, std::string_view text)
{
    auto* copy = static_cast<char*>(ArenaTake(arena, text.size() + 1, 1));
    if (!text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    return copy;
}

void ArenaRelease(Arena& arena)
{
    ArenaBlock* block = arena.blocks;
    while (block != nullptr) {
        ArenaBlock* next = block->next;
        Unpoison(block + 1, block->size);  // the allocator gets the block back as it gave it
        SafeFree(block);
        block = next;
    }
    arena = Arena{};
}
