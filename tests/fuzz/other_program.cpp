#include "tests/fuzz/other_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/fuzz/fuzz_support.h"

namespace {

// The other program's own file, renamed over TheFile once written.
constexpr const char* OthersSideFile = "zorbax.cfg.other";

// Writes the bytes into the file at path, as it is (truncated) or new; false when it cannot be
// opened for writing (a folder there).
bool WriteInPlace(const char* path, const std::string& bytes)
{
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return false;
    bool whole = bytes.empty() || write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    whole = close(file) == 0 && whole;
    Require(whole);
    return true;
}

// The file's text after the edits: the file as it is now (or an empty one where there is none)
// edited.
std::string EditedText(const std::vector<FileEdit>& edits, int round, uint8_t layout)
{
    const FileState now = FileNow();
    FileModel model = now.found == Found::File ? ModelOfBytes(now.bytes) : FileModel{};
    for (const FileEdit& edit : edits) MakeEdit(model, edit, round);
    return TextOfModel(model, layout);
}

// Removes whatever is at the name.
void RemoveFile()
{
    std::error_code ignored;
    std::filesystem::remove(TheFile, ignored);
}

}  // namespace

FileState FileNow()
{
    struct stat information;
    if (lstat(TheFile, &information) != 0) return FileState{Found::Nothing, ""};
    if (S_ISDIR(information.st_mode)) return FileState{Found::Folder, ""};
    const std::string bytes = ReadWholeFile(TheFile);
    return FileState{Found::File, bytes};
}

void PutFile(const FileState& state)
{
    std::error_code ignored;
    std::filesystem::remove_all(TheFile, ignored);
    if (state.found == Found::File) Require(WriteInPlace(TheFile, state.bytes));
    if (state.found == Found::Folder) Require(mkdir(TheFile, 0755) == 0);
}

void OthersAct(Act act, const std::vector<FileEdit>& edits, int round, uint8_t layout)
{
    switch (act) {
    case Act::RewriteInPlace:
        WriteInPlace(TheFile, EditedText(edits, round, layout));
        break;
    case Act::RenameOver:
        Require(WriteInPlace(OthersSideFile, EditedText(edits, round, layout)));
        if (std::rename(OthersSideFile, TheFile) != 0) Require(unlink(OthersSideFile) == 0);
        break;
    case Act::Delete:
        RemoveFile();
        break;
    case Act::Folder:
        RemoveFile();
        Require(mkdir(TheFile, 0755) == 0);
        break;
    default:
        break;
    }
}
