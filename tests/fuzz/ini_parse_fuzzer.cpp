// Feeds arbitrary bytes to the settings parser, then walks the store it built and decodes every
// value through the bounded readers; a quoted text written back must read back unchanged. The
// store is then saved and loaded again, and must come back with the same sections, entries,
// order and raw values.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The file each run saves to and loads from, in the run's scratch folder.
constexpr const char* SavedFile = "saved.cfg";

// Decodes the entry's value in every typed way into small destinations.
void ReadEveryWay(IniHandle handle, const char* section, const char* entry)
{
    char text[8];
    char first[4];
    char second[5];
    int32_t number = 0;
    int32_t truth = 0;
    IniReadText(handle, section, entry, text, sizeof(text));
    Require(std::memchr(text, '\0', sizeof(text)) != nullptr);
    IniReadTextPair(handle, section, entry, first, sizeof(first), second, sizeof(second));
    IniReadInt(handle, section, entry, &number);
    IniReadBool(handle, section, entry, &truth);
}

// Writes value as a quoted text into the scratch store and checks that it reads back as itself.
void CheckRoundTrip(IniHandle scratch, const char* value)
{
    IniWriteText(scratch, "S", "E", value);
    std::string back(std::strlen(value) + 1, '#');
    IniReadText(scratch, "S", "E", back.data(), back.size());
    Require(std::strcmp(back.c_str(), value) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniHandle handle = IniCreate("fuzz");
    IniHandle scratch = IniCreate("scratch");
    int result = IniParse(handle, reinterpret_cast<const char*>(data), static_cast<ptrdiff_t>(size));
    Require(result == 0 || result == -1);
    int sections = IniSectionCount(handle);
    for (int s = 0; s < sections; ++s) {
        const char* section = IniSectionName(handle, s);
        const IniSection* found = IniFindSection(handle, section);
        Require(found != nullptr);
        int entries = IniEntryCount(handle, section);
        Require(entries > 0);  // a parsed section always holds an entry
        for (int e = 0; e < entries; ++e) {
            const char* entry = IniEntryName(handle, section, e);
            Require(IniHasEntry(handle, section, entry));
            // The section's lookup reaches the same entry, its very texts.
            const IniEntry byName = IniFindEntry(found, entry);
            Require(byName.name == entry && byName.value == IniRawValue(handle, section, entry));
            ReadEveryWay(handle, section, entry);
            CheckRoundTrip(scratch, IniRawValue(handle, section, entry));
        }
    }
    Require(IniSave(handle, SavedFile) == 0);
    IniHandle loaded = IniLoad(SavedFile);
    RequireSameEntries(handle, loaded, nullptr, true);
    IniFree(loaded);
    IniFree(scratch);
    IniFree(handle);
    return 0;
}
