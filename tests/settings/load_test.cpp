// File access and loading: existence checks, exact binary reads, and loads that succeed.
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/settings/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

using LoadTest = SettingsTest;

TEST_F(LoadTest, ExistenceTellsOpenableFilesFromAnythingPresent)
{
    std::string file = ScratchPath("zorbax.cfg");
    WriteFileBytes(file, "A = 1\n");
    std::string folder = ScratchPath("folder");
    fs::create_directory(folder);
    std::string missing = ScratchPath("missing.cfg");

    EXPECT_EQ(FileExists(file.c_str()), 1);
    EXPECT_EQ(FileIsPresent(file.c_str()), 1);
    EXPECT_EQ(FileExists(folder.c_str()), 0);      // present, but not a file to read
    EXPECT_EQ(FileIsPresent(folder.c_str()), 1);
    EXPECT_EQ(FileExists(missing.c_str()), 0);
    EXPECT_EQ(FileIsPresent(missing.c_str()), 0);
    EXPECT_EQ(FileExists(nullptr), 0);
    EXPECT_EQ(FileIsPresent(nullptr), 0);
}

// A file that is there but cannot be opened (held open without sharing by the game on Windows,
// without read permission elsewhere) is present, yet does not exist for reading.
TEST_F(LoadTest, AnUnreadableFileIsPresentButDoesNotExistForReading)
{
    std::string file = ScratchPath("locked.cfg");
    WriteFileBytes(file, "A = 1\n");
#ifdef _WIN32
    HANDLE holder = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileExists(file.c_str()), 0);
    EXPECT_EQ(FileIsPresent(file.c_str()), 1);
    CloseHandle(holder);
    EXPECT_EQ(FileExists(file.c_str()), 1);
#else
    ASSERT_TRUE(GiveToPlainUser(file));
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    auto existence = [&file] { return FileExists(file.c_str()) * 10 + FileIsPresent(file.c_str()); };
    EXPECT_EQ(RunAsPlainUser(existence), 1);
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    EXPECT_EQ(RunAsPlainUser(existence), 11);
#endif
}

TEST_F(LoadTest, BinaryReadsGiveTheBytesAsStored)
{
    const std::string bytes("[S]\r\nA = 1\r\n\x1A\0B\n\r", 17);
    std::string file = ScratchPath("bytes.cfg");
    WriteFileBytes(file, bytes);
    int descriptor = FileOpenForRead(file.c_str(), 0);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(FileLength(descriptor), static_cast<ptrdiff_t>(bytes.size()));
    std::string read(bytes.size(), '#');
    FileReadExact(descriptor, read.data(), static_cast<ptrdiff_t>(read.size()));
    FileClose(descriptor);
    EXPECT_EQ(read, bytes);

    EXPECT_EQ(FileLength(-1), 0);
    FileClose(-1);
}

TEST_F(LoadTest, LoadKeepsTheWellFormedLinesOfAFaultyFile)
{
    std::string file = ScratchPath("zorbax.cfg");
    WriteFileBytes(file, "[Sound Setup]\r\nNumVoices = 8\r\n9 = nine\r\nMixRate = 22050");
    testing::internal::CaptureStdout();
    IniHandle handle = IniLoad(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal character (ASCII 57) on line 3.\n");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(IniEntryCount(handle, "Sound Setup"), 2);
    EXPECT_STREQ(IniRawValue(handle, "Sound Setup", "MixRate"), "22050");

    std::string empty = ScratchPath("empty.cfg");
    WriteFileBytes(empty, "");
    IniHandle emptyHandle = IniLoad(empty.c_str());
    ASSERT_GE(emptyHandle, 0);
    EXPECT_EQ(IniSectionCount(emptyHandle), 0);
}

TEST_F(LoadTest, LoadWithNoFreeSlotGivesMinusOne)
{
    std::string file = ScratchPath("zorbax.cfg");
    WriteFileBytes(file, "[S]\nA = 1\n");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(IniCreate("filler"), i);
    }
    EXPECT_EQ(IniLoad(file.c_str()), -1);
    IniFree(3);
    EXPECT_EQ(IniLoad(file.c_str()), 3);
    EXPECT_STREQ(IniRawValue(3, "S", "A"), "1");
}

}  // namespace
