// The process-ending services under the whole tool: a fatal message that ends the run, and
// memory that is never null. The file side uses them, and so does every floor above it.
#pragma once

#include <cstddef>

// Prints the formatted message and two line feeds on standard output, then ends with exit code 1.
[[noreturn, gnu::format(printf, 1, 2)]] void FatalError(const char* format, ...);
// When set, FatalError also hands the formatted message (without the line feeds) to it before
// ending, so that a windowed program can show it. Null by default.
extern void (*FatalErrorReporter)(const char* message);
// A block of size bytes (a block of its own even for 0); on failure "Couldn't allocate N bytes."
// with the size through FatalError.
void*       SafeMalloc(size_t size);
// SafeMalloc for count items of size bytes, all zero; fresh memory from the system is not
// written again.
void*       SafeZeroedMalloc(size_t count, size_t size);
// Releases the block; "Tried to deallocate NULL pointer." through FatalError for null.
void        SafeFree(void* block);
