// The sweep: before it creates its own temporary file, a save removes those that earlier saves
// left beside the real target when they were killed. Only names of the save's own pattern are
// looked at, and a file goes only when it is a regular file of that folder and its lock can be
// had: a live save holds its temporary file locked until it ends, wherever it runs. The entry is
// checked once the lock is had, since a save renames its file away before it lets the lock go.
#include "files/save_sweep.h"

#include "files/fatal.h"
#include "files/save_file_system.h"
#include "files/temporary_name.h"

namespace {

// The name part of the path (after its last separator).
const SystemChar* NameOf(const SystemChar* path)
{
    const SystemChar* name = path;
    for (const SystemChar* at = path; *at != 0; ++at) {
        if (*at == PathSeparator) name = at + 1;
    }
    return name;
}

// Removes the listed file when it is a regular file of the folder itself whose lock this sweep
// gets; true when it was removed.
bool RemoveIfUnheld(const FolderListing* listing, const SystemChar* name)
{
    SystemChar* path = ListedPath(listing, name);
    if (path == nullptr) {
        return false;
    }
    SystemFile file = NoFile;
    bool removed = false;
    if (OpenRegularFile(path, &file) == 0) {
        if (LockByte(file) == 0) {
            removed = IsListedEntry(listing, name, file) && StillNamed(file, path) && RemoveOpenFile(file, path);
            UnlockByte(file);
        }
        CloseFile(file);
    }
    SafeFree(path);
    return removed;
}

}  // namespace

void SweepStaleTemporaries(SaveFile* save)
{
    const SaveSite* site = save->site;
    if (StepFault(FileStep::Sweep, site->target) != 0) {
        return;
    }
    FolderListing* listing = ListTemporaries(site);
    if (listing == nullptr) {
        return;
    }
    const SystemChar* targetName = NameOf(site->target);
    int removed = 0;
    while (removed < SweepLimit) {
        const SystemChar* name = NextListedName(listing);
        if (name == nullptr) {
            break;
        }
        if (IsTemporaryNameOf(name, targetName)) {
            removed += RemoveIfUnheld(listing, name) ? 1 : 0;
        }
    }
    CloseListing(listing);
}
