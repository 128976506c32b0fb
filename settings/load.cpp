// Loading a settings file: read it whole, make its text (byte-order marks, UTF-16), then parse it
// into a new store named by its path, which keeps the text's bytes (its names and values lie
// there) and remembers the file's bytes by their fingerprint.
#include "files/files.h"
#include "settings/settings.h"
#include "settings/parse.h"
#include "settings/store.h"

namespace {

// A new store named by path holding the file's bytes (block, with a byte of room after them,
// taken over) whose fingerprint is given; -1 when no slot is free.
IniHandle LoadBytes(const char* path, char* block, ptrdiff_t length, const FileFingerprint& fingerprint)
{
    IniHandle handle = IniCreate(path);
    if (handle < 0) {
        SafeFree(block);
        return handle;
    }
    StoreRecord* store = FindStore(handle);
    store->fileBytes = fingerprint;
    FileText text = TextOfFile(block, length);
    if (static_cast<size_t>(text.length) <= KeptTextLimit) {
        ParseKeptBytes(store, text.block, text.text, text.length);
    } else {
        IniParse(handle, text.text, text.length);  // too far for a text reference: copied
        SafeFree(text.block);
    }
    return handle;
}

}  // namespace

IniHandle IniLoad(const char* path)
{
    // The file is read before a slot is taken, so a missing file always ends the run.
    int descriptor = FileOpenForRead(path, 0);
    ptrdiff_t length = FileLength(descriptor);
    auto* buffer = static_cast<char*>(SafeMalloc(static_cast<size_t>(length) + 1));
    FileReadExact(descriptor, buffer, length);
    FileClose(descriptor);
    return LoadBytes(path, buffer, length, FingerprintOf(buffer, static_cast<size_t>(length)));
}

int IniLoadIfChanged(IniHandle handle, const char* path, IniHandle* loaded)
{
    StoreRecord* store = FindStore(handle);
    char* block = nullptr;
    ptrdiff_t length = 0;
    SaveErrorCode = ReadWholeFile(path, &block, &length);
    if (SaveErrorCode != 0) {
        return MeansNoFile(SaveErrorCode) ? IniFileMissing : IniFileUnreadable;
    }
    const FileFingerprint fingerprint = FingerprintOf(block, static_cast<size_t>(length));
    if (store != nullptr && SameFingerprint(fingerprint, store->fileBytes)) {
        SafeFree(block);
        return IniFileSame;
    }
    if (loaded != nullptr) {
        *loaded = LoadBytes(path, block, length, fingerprint);  // the same bytes, read once
    } else {
        SafeFree(block);
    }
    return IniFileOther;
}

int IniFileChanged(IniHandle handle, const char* path)
{
    return IniLoadIfChanged(handle, path, nullptr);
}
