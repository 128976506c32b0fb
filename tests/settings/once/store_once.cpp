// One run of the store as a program meets it, for the benchmark's one-shot table: load the file,
// set one value, save it (with the sync) to the output path, release, end. With --heap it also
// prints the bytes of heap in use right after the load (malloc, calloc and free are wrapped).
//   store_once FILE OUT [--heap]
#include <cstdio>
#include <cstring>

#include "settings/settings.h"
#include "tests/settings/heap_count.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_once FILE OUT [--heap]\n");
        return 2;
    }
    const bool countHeap = argc > 3 && std::strcmp(argv[3], "--heap") == 0;
    if (countHeap) HeapCountStart();
    IniHandle handle = IniLoad(argv[1]);
    if (countHeap) {
        HeapCountStop();
        std::printf("%lld\n", HeapInUse());
    }
    IniSetValue(handle, "Bench", "Changed", "1");
    int saved = IniSave(handle, argv[2]);
    IniFree(handle);
    return saved == 0 ? 0 : 1;
}
