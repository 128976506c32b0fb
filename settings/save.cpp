// Saving a store: the store's text in the file layout, written through the safe file steps of
// save_file.cpp, so that a failed save never leaves a damaged or missing file behind.
#include "settings/save_file.h"
#include "settings/settings.h"
#include "settings/store_internal.h"

namespace {

// Writes one section: a header unless its name is empty, then every entry in chain order.
bool WriteSection(SaveFile* file, const IniSection* section)
{
    if (section->name[0] != '\0' && !WriteSaveLine(file, "[", section->name, "]", "\n")) {
        return false;
    }
    for (const IniEntry* entry = section->entries; entry != nullptr; entry = entry->next == entry ? nullptr : entry->next) {
        if (!WriteSaveLine(file, entry->name, " = ", entry->value, "\n")) {
            return false;
        }
    }
    return true;
}

// Writes the section with the empty name first (it has no header, so only there does it read
// back as itself), then the others in the store's order, with an empty line between sections.
bool WriteStore(SaveFile* file, const StoreRecord* store)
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
        if ((!first && !WriteSaveLine(file, "", "", "", "\n")) || !WriteSection(file, section)) {
            return false;
        }
        first = false;
    }
    return true;
}

}  // namespace

int IniSaveError()
{
    return SaveErrorCode;
}

int IniSave(IniHandle h, const char* path)
{
    SaveErrorCode = 0;
    StoreRecord* store = FindStore(h);
    if (store == nullptr || path == nullptr) {
        SaveErrorCode = -1;
        return -1;
    }
    SaveFile file;
    if (!BeginSaveFile(&file, path)) {
        return -1;
    }
    if (!WriteStore(&file, store)) {
        AbandonSaveFile(&file);
        return -1;
    }
    if (!FinishSaveFile(&file)) {
        return -1;
    }
    store->fileBytes = file.written;  // the store now holds what the file holds
    return 0;
}
