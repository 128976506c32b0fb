// The texts of a store: the kept bytes of the text it parsed first, where the parser's names and
// values lie, and the texts added later, each in a piece of the store's memory. A piece that a
// replaced value leaves is given back and taken again by the next text of its size, so a value
// set again and again never grows the store without bound. The texts know nothing of what
// refers to them: sections and entries hold their TextRefs.
//
// Under the address checker only the bytes of each added text and its zero byte are addressable:
// the rest of its piece and the gap after the piece are not, so that a read or write past a text
// is caught.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/arena.h"
#include "settings/store_records.h"

// The zero-ended text ref refers to.
char* TextOf(const StoreTexts& texts, TextRef ref);
// A new added text holding a copy of text, in a piece from arena.
TextRef AddText(StoreTexts& texts, Arena& arena, std::string_view text);
// Gives *ref the value text: written where the old text was when it fits there (text may be
// part of it), else into another piece, and the old piece is given back.
void ReplaceText(StoreTexts& texts, Arena& arena, TextRef* ref, std::string_view text);
// Gives back the piece of an added text that is no longer referred to.
void DropText(StoreTexts& texts, TextRef ref);
// The texts take block over: its text, length bytes at text, followed by a byte of room for a
// zero, becomes the kept bytes.
void KeepBytes(StoreTexts& texts, char* block, char* text, size_t length);
// Under the address checker, makes every kept byte unaddressable, so that the owner can then
// mark the kept texts it refers to addressable again.
void HideKeptBytes(const StoreTexts& texts);
// Bytes of memory the texts hold outside the arena: kept bytes, slots and the pieces of texts
// too large for a shared block.
size_t TextsHeldBytes(const StoreTexts& texts);
// Releases the kept bytes, the pieces of texts too large for a shared block and the slots; the
// pieces from the arena go with the arena.
void ReleaseTexts(StoreTexts& texts);
