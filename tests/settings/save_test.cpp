// Saving: the file layout, load-save round trips, and saves that fail part-way leaving the old
// file exactly as it was.
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "settings/save_fault.h"
#include "tests/settings/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

// The bytes an earlier save left in place; a failed save must not change them.
constexpr const char* OldContent = "[Old]\nKeep = me\n";

// SettingsTest for saves into scratch files, with a small store to save and a check that a failed
// save left the target as it was.
class SaveTest : public SettingsTest {
protected:
    void TearDown() override
    {
        // Reset before the base TearDown, so a fault count set by one test cannot make the saves
        // of the next test fail.
        IniSaveWritesBeforeFailure = -1;
        SettingsTest::TearDown();
    }

    // A small store of three sections, the second one without a name.
    IniHandle SmallStore()
    {
        // Sections are added in the order Screen Setup, the unnamed one, KeyDefinitions; the save
        // still writes the unnamed one first.
        IniHandle handle = IniCreate("small");
        IniWriteInt(handle, "Screen Setup", "ScreenMode", 1, 0);
        IniWriteInt(handle, "Screen Setup", "ScreenWidth", 640, 0);
        IniWriteRaw(handle, "", "Loose", "yes");
        IniWriteTextPair(handle, "KeyDefinitions", "Fire", "F", "RCtrl");
        return handle;
    }

    // Expects a failed save: result -1, the target unchanged, no temporary file left.
    void ExpectFailedSave(IniHandle handle, const std::string& path, const std::string& before)
    {
        // A failure shows as -1, the target's bytes unchanged, and no path + ".tmp", the temporary
        // file the save writes before replacing the target.
        EXPECT_EQ(IniSave(handle, path.c_str()), -1);
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
};

TEST_F(SaveTest, WritesSectionsAndEntriesInTheirLayout)
{
    IniHandle handle = IniCreate("layout");
    IniWriteRaw(handle, "Screen Setup", "ScreenMode", "1");
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "640");
    IniWriteRaw(handle, "Sound Setup", "FXDevice", "0");
    IniWriteRaw(handle, "Sound Setup", "Empty", "");
    IniAddSection(handle, "Header Only");
    std::string path = ScratchPath("layout.cfg");

    // Each entry is written as name, " = " and value, even when the value is empty; sections are
    // parted by one empty line with none after the last, and a header-only section is still
    // written.
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("[Screen Setup]\n"
                                                      "ScreenMode = 1\n"
                                                      "ScreenWidth = 640\n"
                                                      "\n"
                                                      "[Sound Setup]\n"
                                                      "FXDevice = 0\n"
                                                      "Empty = \n"
                                                      "\n"
                                                      "[Header Only]\n"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    IniHandle loaded = IniLoad(path.c_str());
    EXPECT_EQ(IniSectionCount(loaded), 2);  // a header alone reads back as nothing
    EXPECT_TRUE(IniHasEntry(loaded, "Sound Setup", "Empty"));
}

TEST_F(SaveTest, EmptyStoreGivesAnEmptyFile)
{
    IniHandle handle = IniCreate("empty");
    std::string path = ScratchPath("empty.cfg");
    WriteFileBytes(path, OldContent);
    // The old file's bytes are replaced by an empty file rather than left in place.
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(SaveTest, TheSectionWithTheEmptyNameIsWrittenFirstWithoutHeader)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("unnamed.cfg");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    // The unnamed section goes first with no header, so on loading Loose falls back into it; a
    // text pair is written as two quoted texts.
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("Loose = yes\n"
                                                      "\n"
                                                      "[Screen Setup]\n"
                                                      "ScreenMode = 1\n"
                                                      "ScreenWidth = 640\n"
                                                      "\n"
                                                      "[KeyDefinitions]\n"
                                                      "Fire = \"F\" \"RCtrl\"\n"));

    IniHandle loaded = IniLoad(path.c_str());
    EXPECT_EQ(IniEntryCount(loaded, "Screen Setup"), 2);
    EXPECT_STREQ(IniRawValue(loaded, "", "Loose"), "yes");
    EXPECT_FALSE(IniHasEntry(loaded, "Screen Setup", "Loose"));
}

TEST_F(SaveTest, LoadAndSaveNormaliseTheFileAndThenKeepItStable)
{
    std::string path = ScratchPath("messy.cfg");
    // The file mixes line breaks, has comments, a line starting with a digit after a lone CR, an
    // empty section, a section repeated in lower case and a last line without a break.
    WriteFileBytes(path,
                   "; written by hand\r\n"
                   "[Screen Setup]   ; trailing comment\r\n"
                   "ScreenMode=1\n"
                   "  ScreenWidth   =   640   \r"
                   "7 is not a name\n"
                   "[Nothing Here]\n"
                   "[Sound Setup]\n"
                   "FXDevice\t=\t0\n"
                   "[screen setup]\n"
                   "screenmode = 0\n"
                   "ScreenHeight = 480\n"
                   "[Keys]\n"
                   "Fire = \"\\\\\" \"F\"");
    testing::internal::CaptureStdout();
    IniHandle handle = IniLoad(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal character (ASCII 55) on line 5.\n");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    // After the save, comments and the empty section are gone, [screen setup] is merged into
    // Screen Setup with ScreenMode now 0 and ScreenHeight appended, each '=' has one blank on each
    // side, and every line ends with a break.
    const std::string normal = WithNativeLineEnds("[Screen Setup]\n"
                                                  "ScreenMode = 0\n"
                                                  "ScreenWidth = 640\n"
                                                  "ScreenHeight = 480\n"
                                                  "\n"
                                                  "[Sound Setup]\n"
                                                  "FXDevice = 0\n"
                                                  "\n"
                                                  "[Keys]\n"
                                                  "Fire = \"\\\\\" \"F\"\n");
    EXPECT_EQ(ReadFileBytes(path), normal);

    // A second load and save gives the same bytes, and the doubled backslash reads back as a
    // single one.
    IniHandle again = IniLoad(path.c_str());
    ASSERT_EQ(IniSave(again, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), normal);
    char first[8] = "";
    char second[8] = "";
    IniReadTextPair(again, "Keys", "Fire", first, sizeof(first), second, sizeof(second));
    EXPECT_STREQ(first, "\\");
    EXPECT_STREQ(second, "F");
}

TEST_F(SaveTest, AWriteFailingAnywhereLeavesTheOldFile)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("partial.cfg");
    WriteFileBytes(path, OldContent);
    // The small store takes eight writes (four entry lines, two headers, two empty lines
    // between sections); fail each of them in turn.
    constexpr int WritesOfSmallStore = 8;
    // For each allowed count from 0 to 7 the save fails at the write after those, and must leave
    // the old bytes and no temporary file.
    for (int allowed = 0; allowed < WritesOfSmallStore; ++allowed) {
        SCOPED_TRACE(allowed);
        IniSaveWritesBeforeFailure = allowed;
        ExpectFailedSave(handle, path, OldContent);
    }
    // With all eight writes allowed the save goes through and the file changes.
    IniSaveWritesBeforeFailure = WritesOfSmallStore;
    EXPECT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_NE(ReadFileBytes(path), OldContent);
}

TEST_F(SaveTest, PlacesThatCannotBeWrittenFailWithoutTrace)
{
    IniHandle handle = SmallStore();

    // The temporary file's name is taken by a folder.
    std::string blocked = ScratchPath("blocked.cfg");
    WriteFileBytes(blocked, OldContent);
    // A folder at path + ".tmp" keeps the save from creating its temporary file, so it fails and
    // the target keeps its old bytes.
    fs::create_directory(blocked + ".tmp");
    EXPECT_EQ(IniSave(handle, blocked.c_str()), -1);
    EXPECT_EQ(ReadFileBytes(blocked), OldContent);

    // A folder that does not exist.
    std::string nowhere = ScratchPath("no such folder/zorbax.cfg");
    // The save fails and does not create the missing folder.
    EXPECT_EQ(IniSave(handle, nowhere.c_str()), -1);
    EXPECT_FALSE(fs::exists(fs::path(nowhere).parent_path()));

    // A handle that names no store, and no path.
    std::string unused = ScratchPath("unused.cfg");
    // Handle -1 names no store and a null path names no file; neither save creates the unused
    // file.
    EXPECT_EQ(IniSave(-1, unused.c_str()), -1);
    EXPECT_EQ(IniSave(handle, nullptr), -1);
    EXPECT_FALSE(fs::exists(unused));
}

TEST_F(SaveTest, ATargetThatCannotBeReplacedStaysAsItWas)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    // The target is a folder holding a file; the save fails, and the folder, its file and the
    // temporary name are left as they were.
    fs::create_directory(path);
    WriteFileBytes(path + "/inside.txt", OldContent);
    EXPECT_EQ(IniSave(handle, path.c_str()), -1);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(ReadFileBytes(path + "/inside.txt"), OldContent);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SaveTest, AReadOnlyFolderLeavesTheOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only attribute does not stop writes on this platform";
#else
    // The superuser can write into a folder without write permission, so the save would not fail.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("locked.cfg");
    WriteFileBytes(path, OldContent);
    std::string folder = fs::path(path).parent_path().string();
    // Mode 0555 takes write permission off the scratch folder, so no new file can be created in
    // it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ExpectFailedSave(handle, path, OldContent);
#endif
}

TEST_F(SaveTest, ASuccessfulSaveReplacesTheOldFile)
{
    IniHandle handle = IniCreate("replace");
    IniWriteRaw(handle, "New", "Value", "1");
    std::string path = ScratchPath("replace.cfg");
    // The old file is longer than the new content, so the check shows no old bytes remain past the
    // new text.
    WriteFileBytes(path, std::string(4096, 'x'));  // longer than the new content
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("[New]\nValue = 1\n"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
