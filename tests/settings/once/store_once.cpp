// One run of the store as a program meets it, for the benchmark's one-shot table: load the file,
// set one value, save it (with the sync) to the output path, release, end. With --heap it also
// prints the bytes of heap in use right after the load (malloc, calloc and free are wrapped).
//   store_once FILE OUT [--heap]
#include <cstdio>
#include <cstring>

#include <malloc.h>

#include "settings/settings.h"

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* block);

namespace {

// Bytes of heap in use, counted while HeapCounting is set.
bool HeapCounting = false;
long long HeapInUse = 0;

// Counts a block just allocated.
void* Counted(void* block)
{
    if (HeapCounting && block != nullptr) {
        HeapInUse += static_cast<long long>(malloc_usable_size(block));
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
    if (HeapCounting && block != nullptr) {
        HeapInUse -= static_cast<long long>(malloc_usable_size(block));
    }
    __real_free(block);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_once FILE OUT [--heap]\n");
        return 2;
    }
    HeapCounting = argc > 3 && std::strcmp(argv[3], "--heap") == 0;
    IniHandle handle = IniLoad(argv[1]);
    if (HeapCounting) {
        std::printf("%lld\n", HeapInUse);
        HeapCounting = false;
    }
    IniSetValue(handle, "Bench", "Changed", "1");
    int saved = IniSave(handle, argv[2]);
    IniFree(handle);
    return saved == 0 ? 0 : 1;
}
