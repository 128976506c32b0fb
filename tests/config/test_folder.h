// Test support: every configuration test runs in a fresh temporary folder of its own, since
// the model reads and writes "zorbax.cfg" in the current folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

// Makes a fresh folder, enters it and resets the configuration state to program start with
// the built-in bindings; on the way out releases the store, takes away the links and file systems
// the test made through tests/fixtures/noted_links_and_mounts.h and removes the folder.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path previousFolder;
};

// Writes text to name in the current folder, byte for byte.
void WriteTestFile(const char* name, std::string_view text);
// The bytes of name in the current folder ("" when it cannot be read).
std::string ReadTestFile(const char* name);
// The bytes of a data file kept beside the tests.
std::string ReadFixture(const char* name);
// The text with the line ends that IniSave's text mode gives on this platform.
std::string WithPlatformLineEnds(std::string_view text);
// Leaves and removes the current test folder; used by a process that is about to end.
void RemoveCurrentTestFolder();
