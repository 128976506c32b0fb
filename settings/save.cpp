// Saving a store: the whole store is written to a temporary file beside the target, which then
// replaces the target in one step, so that a failed save never leaves a damaged file behind.
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "settings/save_fault.h"
#include "settings/settings.h"
#include "settings/store_internal.h"

int IniSaveWritesBeforeFailure = -1;

namespace {

// Appended to the target's path to name the temporary file beside it.
constexpr const char* TemporarySuffix = ".tmp";

// The path of the temporary file beside target, allocated with SafeMalloc.
char* TemporaryPathFor(const char* target)
{
    size_t targetLength = std::strlen(target);
    size_t suffixLength = std::strlen(TemporarySuffix);
    auto* temporary = static_cast<char*>(SafeMalloc(targetLength + suffixLength + 1));
    std::memcpy(temporary, target, targetLength);
    std::memcpy(temporary + targetLength, TemporarySuffix, suffixLength + 1);
    return temporary;
}

// True when the fault switch lets one more write through.
bool WriteAllowed()
{
    if (IniSaveWritesBeforeFailure < 0) {
        return true;
    }
    if (IniSaveWritesBeforeFailure == 0) {
        return false;
    }
    --IniSaveWritesBeforeFailure;
    return true;
}

// Writes "[name]\n" or "name = value\n" style lines; true when the whole line was written.
bool WriteLine(FILE* file, const char* first, const char* separator, const char* second, const char* end)
{
    return WriteAllowed() && std::fprintf(file, "%s%s%s%s", first, separator, second, end) >= 0;
}

// Writes one section: a header unless its name is empty, then every entry in chain order.
bool WriteSection(FILE* file, const IniSection* section)
{
    if (section->name[0] != '\0' && !WriteLine(file, "[", section->name, "]", "\n")) {
        return false;
    }
    for (const IniEntry* entry = section->entries; entry != nullptr; entry = entry->next == entry ? nullptr : entry->next) {
        if (!WriteLine(file, entry->name, " = ", entry->value, "\n")) {
            return false;
        }
    }
    return true;
}

// Writes the section with the empty name first (it has no header, so only there does it read
// back as itself), then the others in the store's order, with an empty line between sections.
bool WriteStore(FILE* file, const StoreRecord* store)
{
    const IniSection* unnamed = nullptr;
    bool first = true;
    for (const IniSection* section = store->file.sections; section != nullptr;
         section = section->next == section ? nullptr : section->next) {
        if (section->name[0] == '\0') {
            unnamed = section;
        }
    }
    if (unnamed != nullptr && unnamed->entries != nullptr) {
        if (!WriteSection(file, unnamed)) {
            return false;
        }
        first = false;
    }
    for (const IniSection* section = store->file.sections; section != nullptr;
         section = section->next == section ? nullptr : section->next) {
        if (section == unnamed) {
            continue;
        }
        if ((!first && !WriteLine(file, "", "", "", "\n")) || !WriteSection(file, section)) {
            return false;
        }
        first = false;
    }
    return true;
}

// Pushes the file's bytes to the disk and closes it; true when nothing failed.
bool FlushAndClose(FILE* file)
{
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
#ifdef _WIN32
    written = written && _commit(_fileno(file)) == 0;
#else
    written = written && fsync(fileno(file)) == 0;
#endif
    return (std::fclose(file) == 0) && written;
}

// Puts the temporary file in the target's place in one step; true on success.
bool ReplaceTarget(const char* temporary, const char* target)
{
#ifdef _WIN32
    return MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(temporary, target) == 0;
#endif
}

}  // namespace

int IniSave(IniHandle h, const char* path)
{
    StoreRecord* store = FindStore(h);
    if (store == nullptr || path == nullptr) {
        return -1;
    }
    char* temporary = TemporaryPathFor(path);
    FILE* file = std::fopen(temporary, "w");
    int result = -1;
    if (file != nullptr) {
        bool written = WriteStore(file, store);
        if (FlushAndClose(file) && written && ReplaceTarget(temporary, path)) {
            result = 0;
        } else {
            std::remove(temporary);
        }
    }
    SafeFree(temporary);
    return result;
}
