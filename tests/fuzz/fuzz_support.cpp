#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

// A section's name with the names of its entries that are compared, in store order.
struct SectionNames {
    std::string name;
    std::vector<std::string> entries;
};

// The sections of the store in its order, each with its entries for which skip is false.
std::vector<SectionNames> ListNames(IniHandle handle, bool (*skip)(const char*, const char*))
{
    std::vector<SectionNames> sections;
    for (int s = 0; s < IniSectionCount(handle); ++s) {
        SectionNames section{IniSectionName(handle, s), {}};
        for (int e = 0; e < IniEntryCount(handle, section.name.c_str()); ++e) {
            const char* entry = IniEntryName(handle, section.name.c_str(), e);
            if (skip == nullptr || !skip(section.name.c_str(), entry)) {
                section.entries.emplace_back(entry);
            }
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// The position in `sections`, from `from` on, of the section named `name` (ASCII letters folded).
size_t FindFrom(const std::vector<SectionNames>& sections, size_t from, const std::string& name)
{
    while (from < sections.size() && !IniNamesEqual(sections[from].name.c_str(), name.c_str())) {
        ++from;
    }
    return from;
}

// Makes the run's private folder and changes into it; the folder goes when the run ends
// normally, while a run that found something keeps it.
void EnterScratchFolder()
{
    static char folder[] = "/dev/shm/zorbax-fuzz-XXXXXX";
    static char fallback[] = "/tmp/zorbax-fuzz-XXXXXX";
    static const char* made = mkdtemp(folder);
    if (made == nullptr) {
        made = mkdtemp(fallback);
    }
    Require(made != nullptr && chdir(made) == 0);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Require(std::freopen("/dev/null", "w", stdout) != nullptr);
    EnterScratchFolder();
    return 0;
}

std::string ReadWholeFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "<missing>";
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const char* path, const char* bytes, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    Require(file != nullptr);
    Require(size == 0 || std::fwrite(bytes, 1, size, file) == size);
    Require(std::fclose(file) == 0);
}

void RequireSameEntries(IniHandle before, IniHandle after, bool (*skip)(const char*, const char*), bool exact)
{
    const std::vector<SectionNames> old = ListNames(before, skip);
    const std::vector<SectionNames> now = ListNames(after, skip);
    size_t next = 0;  // named sections keep their order
    for (const SectionNames& section : old) {
        size_t found = FindFrom(now, section.name.empty() ? 0 : next, section.name);
        Require(found < now.size());
        Require(now[found].name == section.name);
        Require(now[found].entries == section.entries);
        for (const std::string& entry : section.entries) {
            Require(std::strcmp(IniRawValue(before, section.name.c_str(), entry.c_str()),
                                IniRawValue(after, section.name.c_str(), entry.c_str())) == 0);
        }
        if (!section.name.empty()) {
            next = found + 1;
        }
    }
    if (exact) {
        Require(old.size() == now.size());
    }
}
