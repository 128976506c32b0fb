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
AddedText& SlotOf(const StoreRecord* store, TextRef ref)
{
    return store->added[ref - AddedTextBase];
}

// A piece of room bytes: one given back earlier, a new one from the arena, or, past the largest
// class, a block of its own.
char* TakePiece(StoreRecord* store, size_t room)
{
    if (room > LargestPieceRoom) {
        store->ownPieceBytes += room;
        return static_cast<char*>(SafeMalloc(room + MarkGap));
    }
    char*& freeList = store->freePieces[ClassOfRoom(room)];
    if (freeList == nullptr) {
        auto* piece = static_cast<char*>(ArenaTake(store->arena, room, RecordAlignment));
        MarkUnaddressable(piece, room);
        return piece;
    }
    char* piece = freeList;
    MarkAddressable(piece, sizeof(char*));
    std::memcpy(&freeList, piece, sizeof(char*));
    MarkUnaddressable(piece, sizeof(char*));
    return piece;
}

// Gives the piece back: a piece of a class to the list of its class, a block of its own to the
// allocator.
void GivePieceBack(StoreRecord* store, char* piece, size_t room)
{
    if (room > LargestPieceRoom) {
        store->ownPieceBytes -= room;
        MarkAddressable(piece, room);
        SafeFree(piece);
        return;
    }
    char*& freeList = store->freePieces[ClassOfRoom(room)];
    MarkAddressable(piece, sizeof(char*));
    std::memcpy(piece, &freeList, sizeof(char*));
    MarkUnaddressable(piece, room);
    freeList = piece;
}

// Writes text and its zero byte at the start of a place of room bytes (text may lie inside it);
// the rest of the place becomes unaddressable for the checker.
void WriteText(char* place, size_t room, std::string_view text)
{
    MarkAddressable(place, text.size() + 1);
    if (!text.empty()) {
        std::memmove(place, text.data(), text.size());
    }
    place[text.size()] = '\0';
    MarkUnaddressable(place + text.size() + 1, room - text.size() - 1);
}

// A new slot for an added text, the slot list grown when full.
TextRef NewSlot(StoreRecord* store, AddedText text)
{
    if (store->addedCount == store->addedRoom) {
        size_t room = store->addedRoom == 0 ? InitialSlotRoom : store->addedRoom * 2;
        auto* grown = static_cast<AddedText*>(SafeMalloc(room * sizeof(AddedText)));
        if (store->added != nullptr) {
            std::memcpy(grown, store->added, store->addedCount * sizeof(AddedText));
            SafeFree(store->added);
        }
        store->added = grown;
        store->addedRoom = room;
    }
    store->added[store->addedCount] = text;
    return AddedTextBase + static_cast<TextRef>(store->addedCount++);
}

// A span of kept bytes that a text and its zero byte take.
struct KeptSpan {
    const char* start;
    size_t bytes;
};

// Adds the kept text's span to the list (room for every text of the store); added texts are
// left out.
void NoteKeptText(const StoreRecord* store, TextRef ref, KeptSpan* spans, size_t& count)
{
    if (ref < AddedTextBase) {
        spans[count++] = KeptSpan{store->kept + ref, std::strlen(store->kept + ref) + 1};
    }
}

// The bytes of the kept block from its start to the kept bytes' zero byte.
size_t KeptBlockBytes(const StoreRecord* store)
{
    return static_cast<size_t>(store->kept - store->keptBlock) + store->keptLength + 1;
}

}  // namespace

char* TextOf(const StoreRecord* store, TextRef ref)
{
    return ref < AddedTextBase ? store->kept + ref : SlotOf(store, ref).text;
}

TextRef AddText(StoreRecord* store, std::string_view text)
{
    size_t room = RoomFor(text.size());
    char* piece = TakePiece(store, room);
    WriteText(piece, room, text);
    return NewSlot(store, AddedText{piece, room});
}

void ReplaceText(StoreRecord* store, TextRef* ref, std::string_view text)
{
    if (*ref < AddedTextBase) {
        char* old = store->kept + *ref;
        size_t oldLength = std::strlen(old);
        if (oldLength >= text.size()) {
            WriteText(old, oldLength + 1, text);  // the rest of the old value is no text now
            return;
        }
        *ref = AddText(store, text);
        return;
    }
    AddedText& slot = SlotOf(store, *ref);
    if (slot.room > text.size()) {
        WriteText(slot.text, slot.room, text);
        return;
    }
    // The new piece is filled before the old one goes back, since text may lie in the old one.
    size_t room = RoomFor(text.size());
    char* piece = TakePiece(store, room);
    WriteText(piece, room, text);
    GivePieceBack(store, slot.text, slot.room);
    SlotOf(store, *ref) = AddedText{piece, room};
}

void DropText(StoreRecord* store, TextRef ref)
{
    if (ref < AddedTextBase) {
        return;  // kept bytes stay with the store
    }
    AddedText& slot = SlotOf(store, ref);
    GivePieceBack(store, slot.text, slot.room);
    slot = AddedText{nullptr, 0};
}

void KeepBytes(StoreRecord* store, char* block, char* text, size_t length)
{
    store->keptBlock = block;
    store->kept = text;
    store->keptLength = length;
}

void MarkKeptTexts(const StoreRecord* store)
{
    if (!AddressMarksChecked || store->keptBlock == nullptr) {
        return;
    }
    // The spans are found while every byte can still be read, then all else is marked.
    const size_t most = store->sectionIndex.count + 2 * store->entryCount;
    auto* spans = static_cast<KeptSpan*>(SafeMalloc(most * sizeof(KeptSpan)));
    size_t count = 0;
    for (size_t position = 0; position < store->sectionIndex.count; ++position) {
        const IniSection& section = SectionAt(store, position);
        NoteKeptText(store, section.name, spans, count);
        for (uint32_t number = section.firstEntry; number != 0; number = EntryNumbered(store, number).next) {
            NoteKeptText(store, EntryNumbered(store, number).name, spans, count);
            NoteKeptText(store, EntryNumbered(store, number).value, spans, count);
        }
    }
    MarkUnaddressable(store->keptBlock, KeptBlockBytes(store));
    for (size_t span = 0; span < count; ++span) {
        MarkAddressable(spans[span].start, spans[span].bytes);
    }
    SafeFree(spans);
}

void ReleaseTexts(StoreRecord* store)
{
    for (size_t slot = 0; slot < store->addedCount; ++slot) {
        if (store->added[slot].room > LargestPieceRoom) {
            MarkAddressable(store->added[slot].text, store->added[slot].room);
            SafeFree(store->added[slot].text);
        }
    }
    if (store->added != nullptr) {
        SafeFree(store->added);
    }
    if (store->keptBlock != nullptr) {
        MarkAddressable(store->keptBlock, KeptBlockBytes(store));
        SafeFree(store->keptBlock);
    }
}
