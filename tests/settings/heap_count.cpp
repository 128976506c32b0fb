// The wrapped malloc, calloc and free of the benchmark programs; see heap_count.h.
#include "tests/settings/heap_count.h"

#include <algorithm>
#include <cstddef>

#include <malloc.h>

// With the linker's --wrap option, calls to malloc, calloc and free land in the __wrap_ functions
// below, and these __real_ names reach the library's own.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* block);

namespace {

bool Counting = false;
long long InUse = 0;
long long Peak = 0;

// Counts a block just allocated.
void* Counted(void* block)
{
    if (Counting && block != nullptr) {
        // Counts the usable size rather than the requested size, so that free can subtract exactly
        // what was added for the same block.
        InUse += static_cast<long long>(malloc_usable_size(block));
        Peak = std::max(Peak, InUse);
    }
    return block;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size)
{
    return Counted(__real_malloc(size));
}

extern "C" void* __wrap_calloc(size_t count, size_t size)
{
    return Counted(__real_calloc(count, size));
}

extern "C" void __wrap_free(void* block)
{
    if (Counting && block != nullptr) {
        InUse -= static_cast<long long>(malloc_usable_size(block));
    }
    __real_free(block);
}

void HeapCountStart()
{
    // Zeroed before Counting turns on, so that no block is added to totals left from an earlier
    // count.
    InUse = 0;
    Peak = 0;
    Counting = true;
}

void HeapCountStop()
{
    Counting = false;
}

long long HeapInUse()
{
    return InUse;
}

long long HeapPeak()
{
    return Peak;
}
