// The least any load and save of a settings file must do, as a program, for the benchmark's
// one-shot table: inih parses the file (keeping nothing), then the file's bytes are read and
// copied to a new file beside the output path, synced, and renamed into place, with the folder
// synced after the rename.
//   floor_once FILE OUT
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ini.h>

namespace {

// inih's handler: takes every entry and keeps nothing.
int CountEntry(void* user, const char*, const char*, const char*)
{
    ++*static_cast<long long*>(user);
    return 1;
}

// The whole file's bytes; empty when it cannot be read.
std::string ReadBytes(const char* path)
{
    std::string bytes;
    int descriptor = open(path, O_RDONLY);
    struct stat information;
    if (descriptor < 0 || fstat(descriptor, &information) != 0) {
        return bytes;
    }
    bytes.resize(static_cast<size_t>(information.st_size));
    ssize_t got = read(descriptor, bytes.data(), bytes.size());
    close(descriptor);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

// Syncs the folder of out, so that a rename there is on the disk too.
bool SyncFolderOf(const char* out)
{
    std::string folder(out);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

// Writes the bytes to a new file beside out, syncs it, renames it to out and syncs the folder,
// as a save that survives a power cut must; false on failure.
bool WriteInPlace(const std::string& bytes, const char* out)
{
    std::string temporary = std::string(out) + ".1.tmp";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) {
        return false;
    }
    bool done = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                fsync(descriptor) == 0;
    done = close(descriptor) == 0 && done;
    return done && std::rename(temporary.c_str(), out) == 0 && SyncFolderOf(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: floor_once FILE OUT\n");
        return 2;
    }
    long long entries = 0;
    if (ini_parse(argv[1], CountEntry, &entries) < 0) {
        return 1;
    }
    return WriteInPlace(ReadBytes(argv[1]), argv[2]) ? 0 : 1;
}
