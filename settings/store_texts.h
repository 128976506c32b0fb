// The texts of a store: the kept bytes of the file it was loaded from, where the parser's names
// and values lie, and the texts added later, each in a piece of the store's memory. A piece that
// a replaced value leaves is given back and taken again by the next text of its size, so a
// value set again and again never grows the store without bound.
#pragma once

#include <string_view>

#include "settings/store_internal.h"

// The zero-ended text ref refers to.
char* TextOf(const StoreRecord* store, TextRef ref);
// A new added text holding a copy of text.
TextRef AddText(StoreRecord* store, std::string_view text);
// Gives *ref the value text: written where the old text was when it fits there (text may be
// part of it), else into another piece, and the old piece is given back.
void ReplaceText(StoreRecord* store, TextRef* ref, std::string_view text);
// Gives back the piece of an added text that is no longer referred to.
void DropText(StoreRecord* store, TextRef ref);
// The store takes block over: its text, length bytes at text, followed by a byte of room for a
// zero, becomes the kept bytes.
void KeepBytes(StoreRecord* store, char* block, char* text, size_t length);
// Under the address checker, makes every kept byte unaddressable but those of the texts the
// store refers to, each with its zero byte.
void MarkKeptTexts(const StoreRecord* store);
// Releases the kept bytes, the pieces of texts too large for a shared block and the slots.
void ReleaseTexts(StoreRecord* store);
