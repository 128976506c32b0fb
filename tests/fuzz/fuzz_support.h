// Shared by the fuzz targets: stopping on a broken property, a private scratch folder for the
// files a run writes, and comparing stores.
#pragma once

#include <string>

#include "settings/settings.h"

// Stops the run when a property does not hold.
inline void Require(bool holds)
{
    if (!holds) {
        __builtin_trap();
    }
}

// Every target starts the same way (LLVMFuzzerInitialize, in fuzz_support.cpp): standard output
// (the parser's messages) goes nowhere, since it would only slow the run down, and the run works
// in a new private folder (in memory where the system has one), so that the files it writes
// cost little and never meet another run's.
// The file's bytes, or "<missing>".
std::string ReadWholeFile(const char* path);
// Writes the bytes as the whole file.
void WriteWholeFile(const char* path, const char* bytes, size_t size);

// Requires that store `after` holds every section of `before` (named ones in the same order;
// the section with the empty name, which a save writes first, anywhere) with the same entries
// in the same order and the same raw values, leaving out the entries for which skip is true.
// With exact set, `after` may hold nothing more.
void RequireSameEntries(IniHandle before, IniHandle after, bool (*skip)(const char* section, const char* entry),
                        bool exact);
