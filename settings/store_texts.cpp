// The kept bytes and the added texts of a store; see store_texts.h.
#include "settings/store_texts.h"

#include <cstring>

#include "settings/address_marks.h"
#include "settings/settings.h"

namespace {

// Room of the smallest piece, and of the largest that comes from a shared block; a text that
// needs more gets a block of its own, released as soon as the text is replaced.
constexpr size_t SmallestPieceRoom = 16;
constexpr size_t LargestPieceRoom = SmallestPieceRoom << (PieceClassCount - 1);
// Room of the first slot list; it doubles when full.
constexpr size_t InitialSlotRoom = 16;

// The size class of a piece of room bytes (a power of two within the classes).
size_t ClassOfRoom(size_t room)
{
    size_t pieceClass = 0;
    while ((SmallestPieceRoom << pieceClass) < room) {
        ++pieceClass;
    }
    return pieceClass;
}

// The room of the piece that a text of length bytes gets.
size_t RoomFor(size_t length)
{
    size_t needed = length + 1;
    if (needed > LargestPieceRoom) {
        return needed;
    }
    return SmallestPieceRoom << ClassOfRoom(needed);
}

// The slot of an added text.
AddedText& SlotOf(const StoreTexts& texts, TextRef ref)
{
    return texts.added[ref - AddedTextBase];
}

// A piece of room bytes, all unaddressable for the checker: one given back earlier, a new one
// from the arena, or, past the largest class, a block of its own followed by a gap.
char* TakePiece(StoreTexts& texts, Arena& arena, size_t room)
{
    if (room > LargestPieceRoom) {
        texts.ownPieceBytes += room;
        auto* piece = static_cast<char*>(SafeMalloc(room + MarkGap));
        MarkUnaddressable(piece, room + MarkGap);
        return piece;
    }
    char*& freeList = texts.freePieces[ClassOfRoom(room)];
    if (freeList == nullptr) {
        auto* piece = static_cast<char*>(ArenaTake(arena, room, RecordAlignment));
        MarkUnaddressable(piece, room);
        return piece;
    }
    char* piece = freeList;
    MarkAddressable(piece, sizeof(char*));
    std::memcpy(&freeList, piece, sizeof(char*));
    MarkUnaddressable(piece, sizeof(char*));
    return piece;
}

// Releases a block of its own, made addressable again as the allocator gave it.
void FreeOwnPiece(char* piece, size_t room)
{
    MarkAddressable(piece, room + MarkGap);
    SafeFree(piece);
}

// Gives the piece back: a piece of a class to the list of its class, a block of its own to the
// allocator.
void GivePieceBack(StoreTexts& texts, char* piece, size_t room)
{
    if (room > LargestPieceRoom) {
        texts.ownPieceBytes -= room;
        FreeOwnPiece(piece, room);
        return;
    }
    char*& freeList = texts.freePieces[ClassOfRoom(room)];
    MarkAddressable(piece, sizeof(char*));
    std::memcpy(piece, &freeList, sizeof(char*));
    MarkUnaddressable(piece, room);
    freeList = piece;
}

// Writes text and its zero byte at the start of a place of room bytes, which they must fit (text
// may lie inside the place). For the checker exactly the bytes they take become addressable and
// the rest of the place does not, so that a text that does not fit is caught as it is written.
void WriteText(char* place, size_t room, std::string_view text)
{
    const size_t taken = text.size() < room ? text.size() + 1 : room;
    MarkAddressable(place, taken);
    if (!text.empty()) {
        std::memmove(place, text.data(), text.size());
    }
    place[text.size()] = '\0';
    MarkUnaddressable(place + taken, room - taken);
}

// A new slot for an added text, the slot list grown when full.
TextRef NewSlot(StoreTexts& texts, AddedText text)
{
    if (texts.addedCount == texts.addedRoom) {
        size_t room = texts.addedRoom == 0 ? InitialSlotRoom : texts.addedRoom * 2;
        auto* grown = static_cast<AddedText*>(SafeMalloc(room * sizeof(AddedText)));
        if (texts.added != nullptr) {
            std::memcpy(grown, texts.added, texts.addedCount * sizeof(AddedText));
            SafeFree(texts.added);
        }
        texts.added = grown;
        texts.addedRoom = room;
    }
    texts.added[texts.addedCount] = text;
    return AddedTextBase + static_cast<TextRef>(texts.addedCount++);
}

// The bytes of the kept block from its start to the kept bytes' zero byte.
size_t KeptBlockBytes(const StoreTexts& texts)
{
    return static_cast<size_t>(texts.kept - texts.keptBlock) + texts.keptLength + 1;
}

}  // namespace

char* TextOf(const StoreTexts& texts, TextRef ref)
{
    return IsKeptText(ref) ? texts.kept + ref : SlotOf(texts, ref).text;
}

TextRef AddText(StoreTexts& texts, Arena& arena, std::string_view text)
{
    size_t room = RoomFor(text.size());
    char* piece = TakePiece(texts, arena, room);
    WriteText(piece, room, text);
    return NewSlot(texts, AddedText{piece, room});
}

void ReplaceText(StoreTexts& texts, Arena& arena, TextRef* ref, std::string_view text)
{
    if (IsKeptText(*ref)) {
        char* old = texts.kept + *ref;
        size_t oldLength = std::strlen(old);
        if (oldLength >= text.size()) {
            WriteText(old, oldLength + 1, text);  // the rest of the old value is no text now
            return;
        }
        *ref = AddText(texts, arena, text);
        return;
    }
    AddedText& slot = SlotOf(texts, *ref);
    if (slot.room > text.size()) {
        WriteText(slot.text, slot.room, text);
        return;
    }
    // The new piece is filled before the old one goes back, since text may lie in the old one.
    size_t room = RoomFor(text.size());
    char* piece = TakePiece(texts, arena, room);
    WriteText(piece, room, text);
    GivePieceBack(texts, slot.text, slot.room);
    SlotOf(texts, *ref) = AddedText{piece, room};
}

void DropText(StoreTexts& texts, TextRef ref)
{
    if (IsKeptText(ref)) {
        return;  // kept bytes stay with the store
    }
    AddedText& slot = SlotOf(texts, ref);
    GivePieceBack(texts, slot.text, slot.room);
    slot = AddedText{nullptr, 0};
}

void KeepBytes(StoreTexts& texts, char* block, char* text, size_t length)
{
    texts.keptBlock = block;
    texts.kept = text;
    texts.keptLength = length;
}

void HideKeptBytes(const StoreTexts& texts)
{
    if (texts.keptBlock != nullptr) {
        MarkUnaddressable(texts.keptBlock, KeptBlockBytes(texts));
    }
}

size_t TextsHeldBytes(const StoreTexts& texts)
{
    size_t bytes = texts.ownPieceBytes + texts.addedRoom * sizeof(AddedText);
    return texts.keptBlock == nullptr ? bytes : bytes + KeptBlockBytes(texts);
}

void ReleaseTexts(StoreTexts& texts)
{
    for (size_t slot = 0; slot < texts.addedCount; ++slot) {
        if (texts.added[slot].room > LargestPieceRoom) {
            FreeOwnPiece(texts.added[slot].text, texts.added[slot].room);
        }
    }
    if (texts.added != nullptr) {
        SafeFree(texts.added);
    }
    if (texts.keptBlock != nullptr) {
        MarkAddressable(texts.keptBlock, KeptBlockBytes(texts));
        SafeFree(texts.keptBlock);
    }
}
