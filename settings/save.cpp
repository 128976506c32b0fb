// Saving a store: the store's text in the file layout, put together in a buffer and written in a
// few large writes through the safe file steps of save_file.cpp, so that a failed save never
// leaves a damaged or missing file behind.
#include <cstring>

#include "files/files.h"
#include "settings/settings.h"
#include "settings/store.h"
#include "settings/store_texts.h"

namespace {

// The text of a save as it is put together: a buffer that is written whenever it is full.
struct SaveText {
    SaveFile* file;
    char* buffer;
    size_t size;         // bytes of the buffer: at most SaveWriteBytes
    size_t used;
    const char* lineEnd; // SaveLineEnd()
    size_t lineEndLength;
    bool failed;         // a write failed; nothing more is written
};

// Writes the buffer's bytes when there are any and no write has failed yet.
void WriteBuffer(SaveText& out)
{
    if (out.used > 0 && !out.failed) {
        out.failed = !WriteSaveBytes(out.file, out.buffer, out.used);
    }
    out.used = 0;
}

// Appends count bytes, writing the buffer each time it fills.
void PutBytes(SaveText& out, const char* bytes, size_t count)
{
    while (count > 0) {
        size_t room = out.size - out.used;
        size_t part = count < room ? count : room;
        std::memcpy(out.buffer + out.used, bytes, part);
        out.used += part;
        bytes += part;
        count -= part;
        if (out.used == out.size) {
            WriteBuffer(out);
        }
    }
}

// Appends the end of a line as the file has it.
void PutLineEnd(SaveText& out)
{
    PutBytes(out, out.lineEnd, out.lineEndLength);
}

// Appends a stored text. A line feed inside it (a raw value may hold one) gets the file's line
// end too, as every line feed of the file does.
void PutText(SaveText& out, const char* text)
{
    size_t length = std::strlen(text);
    if (out.lineEndLength == 1) {
        PutBytes(out, text, length);
        return;
    }
    while (const char* feed = static_cast<const char*>(std::memchr(text, '\n', length))) {
        PutBytes(out, text, static_cast<size_t>(feed - text));
        PutLineEnd(out);
        length -= static_cast<size_t>(feed - text) + 1;
        text = feed + 1;
    }
    PutBytes(out, text, length);
}

// Appends one section: a header unless its name is empty, then every entry in chain order.
void PutSection(SaveText& out, const StoreRecord* store, const IniSection& section)
{
    const char* name = TextOf(store->texts, section.name);
    if (name[0] != '\0') {
        PutBytes(out, "[", 1);
        PutText(out, name);
        PutBytes(out, "]", 1);
        PutLineEnd(out);
    }
    for (uint32_t number = section.firstEntry; number != 0; number = EntryNumbered(store, number).next) {
        const EntryRecord& entry = EntryNumbered(store, number);
        PutText(out, TextOf(store->texts, entry.name));
        PutBytes(out, " = ", 3);
        PutText(out, TextOf(store->texts, entry.value));
        PutLineEnd(out);
    }
}

// Appends the section with the empty name first (it has no header, so only there does it read
// back as itself), then the others in the store's order, with an empty line between sections.
void PutStore(SaveText& out, StoreRecord* store)
{
    const IniSection* unnamed = FindSectionByName(store, "");
    bool first = true;
    if (unnamed != nullptr && unnamed->firstEntry != 0) {
        PutSection(out, store, *unnamed);
        first = false;
    }
    for (size_t position = 0; position < store->sectionIndex.count && !out.failed; ++position) {
        const IniSection& section = SectionAt(store, position);
        if (&section == unnamed) {
            continue;
        }
        if (!first) {
            PutLineEnd(out);
        }
        PutSection(out, store, section);
        first = false;
    }
    WriteBuffer(out);
}

// The bytes of the buffer of a save: SaveWriteBytes, or less for a store whose text is smaller
// (bounded by its kept bytes, the memory of its added texts and a few bytes per line).
size_t BufferBytesFor(const StoreRecord* store)
{
    size_t estimate = store->texts.keptLength + store->arena.held + store->texts.ownPieceBytes +
                      8 * (store->entryCount + store->sectionIndex.count) + 64;
    return estimate < SaveWriteBytes ? estimate : SaveWriteBytes;
}

// Writes the whole store to the save's temporary file; false when a write failed.
bool WriteStore(SaveFile* file, StoreRecord* store)
{
    const char* lineEnd = SaveLineEnd();
    const size_t bytes = BufferBytesFor(store);
    SaveText out{file, static_cast<char*>(SafeMalloc(bytes)), bytes, 0, lineEnd, std::strlen(lineEnd), false};
    PutStore(out, store);
    SafeFree(out.buffer);
    return !out.failed;
}

// Writes the store to path; when checked, only over the file the store last read or wrote.
int SaveStore(IniHandle h, const char* path, bool checked)
{
    SaveErrorCode = 0;
    StoreRecord* store = FindStore(h);
    if (store == nullptr || path == nullptr) {
        SaveErrorCode = -1;
        return SaveFailed;
    }
    SaveFile file;
    if (!BeginSaveFile(&file, path)) {
        return SaveFailed;
    }
    if (!WriteStore(&file, store)) {
        AbandonSaveFile(&file);
        return SaveFailed;
    }
    const int outcome = FinishSaveFile(&file, checked ? &store->fileBytes : nullptr);
    if (outcome == SaveDone) {
        store->fileBytes = FingerprintTaken(file.written);  // the store now holds what the file holds
    } else if (outcome == SaveFoundChanges) {
        SaveErrorCode = FileInUseError();
    }
    return outcome;
}

}  // namespace

int IniSaveError()
{
    return SaveErrorCode;
}

int IniSave(IniHandle h, const char* path)
{
    return SaveStore(h, path, false) == SaveDone ? 0 : -1;
}

int IniSaveIfUnchanged(IniHandle h, const char* path)
{
    const int outcome = SaveStore(h, path, true);
    return outcome == SaveFoundChanges ? 1 : outcome == SaveDone ? 0 : -1;
}
