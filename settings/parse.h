// The parser's entry for a load: a text whose bytes the store keeps.
#pragma once

#include <cstddef>

#include "settings/store_records.h"

// Parses the text, length bytes at text inside block (SafeMalloc'd, with a byte of room after
// the text), into the store, which takes the block over and keeps its names and values there.
// The store must hold no kept bytes yet. Gives IniParse's result.
int ParseKeptBytes(StoreRecord* store, char* block, char* text, ptrdiff_t length);
