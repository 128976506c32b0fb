// Saving: the file layout, load-save round trips, and saves that fail at any step leaving the
// old file exactly as it was and nothing else behind.
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/save_file.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

// The bytes an earlier save left in place; a failed save must not change them.
constexpr const char* OldContent = "[Old]\nKeep = me\n";

class SaveTest : public SettingsTest {
protected:
    void TearDown() override
    {
        ClearFileFaults();
        SettingsTest::TearDown();
    }

    // A small store of three sections, the second one without a name.
    IniHandle SmallStore()
    {
        IniHandle handle = IniCreate("small");
        IniWriteInt(handle, "Screen Setup", "ScreenMode", 1, 0);
        IniWriteInt(handle, "Screen Setup", "ScreenWidth", 640, 0);
        IniWriteRaw(handle, "", "Loose", "yes");
        IniWriteTextPair(handle, "KeyDefinitions", "Fire", "F", "RCtrl");
        return handle;
    }

    // Expects a failed save: result -1, the target unchanged, nothing else in its folder.
    void ExpectFailedSave(IniHandle handle, const std::string& path, const std::string& before)
    {
        const std::vector<std::string> folderBefore = FolderNames(fs::path(path).parent_path().string());
        EXPECT_EQ(IniSave(handle, path.c_str()), -1);
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), folderBefore);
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
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), std::vector<std::string>{"layout.cfg"});

    IniHandle loaded = IniLoad(path.c_str());
    EXPECT_EQ(IniSectionCount(loaded), 2);  // a header alone reads back as nothing
    EXPECT_TRUE(IniHasEntry(loaded, "Sound Setup", "Empty"));
}

// Every line feed of the file gets the platform's line end, also one inside a raw value (as a
// text-mode write gave it), and the store's fingerprint is of the bytes as they landed.
TEST_F(SaveTest, ALineFeedInsideARawValueGetsTheLineEndOfTheFile)
{
    IniHandle handle = IniCreate("feeds");
    IniWriteRaw(handle, "S", "Two", "first\nsecond\n");
    IniWriteRaw(handle, "S", "Return", "a\rb");
    std::string path = ScratchPath("feeds.cfg");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("[S]\nTwo = first\nsecond\n\nReturn = a\rb\n"));
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 0);
}

TEST_F(SaveTest, EmptyStoreGivesAnEmptyFile)
{
    IniHandle handle = IniCreate("empty");
    std::string path = ScratchPath("empty.cfg");
    WriteFileBytes(path, OldContent);
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(SaveTest, TheSectionWithTheEmptyNameIsWrittenFirstWithoutHeader)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("unnamed.cfg");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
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

    IniHandle again = IniLoad(path.c_str());
    ASSERT_EQ(IniSave(again, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), normal);
    char first[8] = "";
    char second[8] = "";
    IniReadTextPair(again, "Keys", "Fire", first, sizeof(first), second, sizeof(second));
    EXPECT_STREQ(first, "\\");
    EXPECT_STREQ(second, "F");
}

// Every step of a save failed in turn, as a full disk or a failing device would: the old file
// stays byte for byte, no temporary file is left, the step's error is kept for the caller, and
// the same store then saves normally.
TEST_F(SaveTest, AStepFailingAnywhereLeavesTheOldFile)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("partial.cfg");
    WriteFileBytes(path, OldContent);
    struct Case { const char* name; FileStep step; int passes; };
    std::vector<Case> cases = {
        {"examine", FileStep::Examine, 0}, {"create", FileStep::Create, 0}, {"keep", FileStep::Keep, 0},
        {"sync", FileStep::Sync, 0},       {"close", FileStep::Close, 0},   {"turn", FileStep::Lock, 0},
        {"replace", FileStep::Replace, 0},
#ifdef _WIN32
        {"probe", FileStep::Probe, 0},
#else
        {"resolve", FileStep::Resolve, 0},  // Windows saves to the path as given instead
#endif
    };
    // The small store takes one write.
    cases.push_back({"write", FileStep::Write, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.passes));
        ArmFileFault(FileFault{c.step, c.passes, DiskFull});
        ExpectFailedSave(handle, path, OldContent);
        EXPECT_EQ(IniSaveError(), DiskFull);
        EXPECT_TRUE(FileFaultsSpent()) << "the step was never reached";
    }
    EXPECT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(IniSaveError(), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("Loose = yes\n\n[Screen Setup]\nScreenMode = 1\n"
                                                      "ScreenWidth = 640\n\n[KeyDefinitions]\nFire = \"F\" \"RCtrl\"\n"));
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), std::vector<std::string>{"partial.cfg"});
}

// A store of a little over two writes' worth takes three: a write failing at any of them, after
// some of the text is in the temporary file, leaves the old file as it was and nothing else.
TEST_F(SaveTest, AWriteFailingPartWayLeavesTheOldFile)
{
    IniHandle handle = IniCreate("large");
    const std::string value(1000, 'v');
    for (size_t entry = 0; entry * value.size() < 2 * SaveWriteBytes + value.size(); ++entry) {
        IniWriteRaw(handle, "Large", ("Entry" + std::to_string(entry)).c_str(), value.c_str());
    }
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    for (int passes = 0; passes < 3; ++passes) {
        SCOPED_TRACE(passes);
        ArmFileFault(FileFault{FileStep::Write, passes, DiskFull});
        ExpectFailedSave(handle, path, OldContent);
        EXPECT_EQ(IniSaveError(), DiskFull);
        EXPECT_TRUE(FileFaultsSpent()) << "the write was never reached";
    }
    ArmFileFault(FileFault{FileStep::Write, 3, DiskFull});
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_FALSE(FileFaultsSpent()) << "a fourth write was made";
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 0) << "the fingerprint of three writes is the file's";
    IniHandle loaded = IniLoad(path.c_str());
    EXPECT_STREQ(IniRawValue(loaded, "Large", "Entry524"), value.c_str());
    EXPECT_EQ(IniEntryCount(loaded, "Large"), IniEntryCount(handle, "Large"));
}

// When one step fails and a later clean-up step fails too, the caller learns the first cause.
TEST_F(SaveTest, TheFirstFailureIsTheOneReported)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    ArmFileFault(FileFault{FileStep::Sync, 0, DiskFull});
    ArmFileFault(FileFault{FileStep::Close, 0, AccessDenied});
    ExpectFailedSave(handle, path, OldContent);
    EXPECT_EQ(IniSaveError(), DiskFull);
    EXPECT_TRUE(FileFaultsSpent());
}

// Files the save did not create are never truncated, followed, renamed or removed: a file under
// the name earlier versions used for their temporary file, and files and links under the
// temporary names a save tries first, which it answers by taking the next free name.
TEST_F(SaveTest, FilesThatAreNotTheSavesOwnAreNeverTouched)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    std::vector<std::string> before = {"zorbax.cfg", "zorbax.cfg.1.tmp", "zorbax.cfg.tmp"};
    WriteFileBytes(path + ".tmp", "not yours");
    WriteFileBytes(path + ".1.tmp", "not yours either");
#ifndef _WIN32
    std::string outside = ScratchPath("outside.txt");
    WriteFileBytes(outside, "outside");
    ASSERT_EQ(symlink(outside.c_str(), (path + ".2.tmp").c_str()), 0);
    before = {"outside.txt", "zorbax.cfg", "zorbax.cfg.1.tmp", "zorbax.cfg.2.tmp", "zorbax.cfg.tmp"};
#endif
    ArmFileFault(FileFault{FileStep::Sync, 0, DiskFull});  // a failed save removes only its own file
    ExpectFailedSave(handle, path, OldContent);
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_NE(ReadFileBytes(path), OldContent);
    EXPECT_EQ(ReadFileBytes(path + ".tmp"), "not yours");
    EXPECT_EQ(ReadFileBytes(path + ".1.tmp"), "not yours either");
#ifndef _WIN32
    EXPECT_EQ(ReadFileBytes(outside), "outside");
    EXPECT_TRUE(fs::is_symlink(path + ".2.tmp"));
#endif
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), before);
}

// A path that names no file to replace: empty (the current folder must stay untouched) or a
// folder.
TEST_F(SaveTest, AnEmptyPathOrAFolderIsRefusedWithNothingTouched)
{
    IniHandle handle = SmallStore();
    std::string folder = ScratchPath("here");
    fs::create_directory(folder);
    WriteFileBytes(folder + "/.tmp", OldContent);
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(IniSave(handle, ""), -1);
    fs::current_path(previous);
    EXPECT_EQ(ReadFileBytes(folder + "/.tmp"), OldContent);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{".tmp"});

    std::string path = ScratchPath("zorbax.cfg");
    fs::create_directory(path);
    WriteFileBytes(path + "/inside.txt", OldContent);
    EXPECT_EQ(IniSave(handle, path.c_str()), -1);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(ReadFileBytes(path + "/inside.txt"), OldContent);
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), (std::vector<std::string>{"here", "zorbax.cfg"}));
}

TEST_F(SaveTest, PlacesThatCannotBeWrittenFailWithoutTrace)
{
    IniHandle handle = SmallStore();

    // A folder that does not exist.
    std::string nowhere = ScratchPath("no such folder/zorbax.cfg");
    EXPECT_EQ(IniSave(handle, nowhere.c_str()), -1);
    EXPECT_NE(IniSaveError(), 0);
    EXPECT_FALSE(fs::exists(fs::path(nowhere).parent_path()));

    // A handle that names no store, and no path.
    std::string unused = ScratchPath("unused.cfg");
    EXPECT_EQ(IniSave(-1, unused.c_str()), -1);
    EXPECT_EQ(IniSave(handle, nullptr), -1);
    EXPECT_FALSE(fs::exists(unused));
}

// A read-only file is refused rather than replaced, with access denied as the reason; once it
// may be written again, the next save goes through.
TEST_F(SaveTest, AReadOnlyFileIsNotReplaced)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    ASSERT_TRUE(MakeReadOnly(path, true));
    ExpectFailedSave(handle, path, OldContent);
    EXPECT_EQ(IniSaveError(), AccessDenied);
    ASSERT_TRUE(MakeReadOnly(path, false));
    EXPECT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_NE(ReadFileBytes(path), OldContent);
}

// A file system that keeps no attributes or permission bits (FAT through FUSE, say) refuses to
// set them as not supported: the save goes on without them. Any other refusal still fails it.
TEST_F(SaveTest, AFileSystemWithoutAttributesTakesTheNewFileAsItIs)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    ArmFileFault(FileFault{FileStep::Keep, 0, NotSupported});
    EXPECT_EQ(IniSave(handle, path.c_str()), 0) << IniSaveError();
    EXPECT_TRUE(FileFaultsSpent()) << "the attributes were never set";
    EXPECT_NE(ReadFileBytes(path), OldContent);
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), std::vector<std::string>{"zorbax.cfg"});

    // "Access denied" is the system refusing this file, for as long as the save tries, not a file
    // system without attributes.
    HoldPausesSkipped = true;
    for (int refusal : {DiskFull, AccessDenied}) {
        SCOPED_TRACE(SystemReason(refusal));
        WriteFileBytes(path, OldContent);
        ArmFileFault(FileFault{FileStep::Keep, 0, refusal, 1000});
        ExpectFailedSave(handle, path, OldContent);
        EXPECT_EQ(IniSaveError(), refusal);
        ClearFileFaults();
    }
    HoldPausesSkipped = false;
}

#ifdef _WIN32
// The new file keeps how the player's file was shown: hidden stays hidden.
TEST_F(SaveTest, TheReplacedFileKeepsItsAttributes)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                             DWORD{FILE_ATTRIBUTE_ARCHIVE}}) {
        SCOPED_TRACE(attributes);
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes));
        ASSERT_EQ(IniSave(handle, path.c_str()), 0);
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
                  attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    }
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// Makes the test's zorbax.cfg (in the current folder) read-only, as a player may at any moment.
void MakeTheTargetReadOnly()
{
    SetFileAttributesA("zorbax.cfg", FILE_ATTRIBUTE_READONLY);
}

// A rename refused while another program holds a file for a moment is tried again until it
// passes: a sharing or lock violation, and "access denied", which a rename over a file that
// another program has open meets. A hold that lasts fails after the last retry with its reason;
// a refusal that cannot pass (access denied by a read-only file) fails after one try. The tries
// are counted through the fault switch, not timed.
TEST_F(SaveTest, ARenameRefusedForAMomentIsTriedAgain)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    const std::string saved = WithNativeLineEnds("Loose = yes\n\n[Screen Setup]\nScreenMode = 1\n"
                                                 "ScreenWidth = 640\n\n[KeyDefinitions]\nFire = \"F\" \"RCtrl\"\n");

    for (int error : {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED}) {
        SCOPED_TRACE(error);
        WriteFileBytes(path, OldContent);
        ArmFileFault(FileFault{FileStep::Replace, 0, error, 2});
        EXPECT_EQ(IniSave(handle, path.c_str()), 0);
        EXPECT_TRUE(FileFaultsSpent());
        EXPECT_EQ(ReadFileBytes(path), saved);
    }

    constexpr int Lasting = 1000;
    WriteFileBytes(path, OldContent);
    ArmFileFault(FileFault{FileStep::Probe, 0, ERROR_SHARING_VIOLATION, Lasting});
    ExpectFailedSave(handle, path, OldContent);
    EXPECT_EQ(IniSaveError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Lasting - IniFileFaults[0].times, 1 + HoldRetries) << "tries";
    ClearFileFaults();

    fs::path previous = fs::current_path();
    fs::current_path(fs::path(path).parent_path());
    ArmFileFault(FileFault{FileStep::Replace, 0, ERROR_ACCESS_DENIED, 3, MakeTheTargetReadOnly});
    ExpectFailedSave(handle, path, OldContent);
    fs::current_path(previous);
    EXPECT_EQ(IniSaveError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(IniFileFaults[0].times, 2) << "tried more than once";
    ASSERT_TRUE(MakeReadOnly(path, false));
}

// Another program's handle that deletes zorbax.cfg once closed, and its closing.
HANDLE Deleting = INVALID_HANDLE_VALUE;
void StartDeletingTheTarget()
{
    Deleting = CreateFileA("zorbax.cfg", DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}
void FinishDeletingTheTarget()
{
    CloseHandle(Deleting);
    Deleting = INVALID_HANDLE_VALUE;
}

// A rename over a file that another program is deleting is refused ("access denied") until that
// program's handle is closed: the save tries again and puts its file in place once the old one
// is gone. The deletion starts right before the first rename and ends at the next try's probe.
TEST_F(SaveTest, ARenameOverAFileBeingDeletedWaitsForIt)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    fs::path previous = fs::current_path();
    fs::current_path(fs::path(path).parent_path());
    ArmFileFault(FileFault{FileStep::Replace, 0, 0, 1, StartDeletingTheTarget});
    ArmFileFault(FileFault{FileStep::Probe, 1, 0, 1, FinishDeletingTheTarget});
    const int result = IniSave(handle, path.c_str());
    if (Deleting != INVALID_HANDLE_VALUE) FinishDeletingTheTarget();
    fs::current_path(previous);
    EXPECT_EQ(result, 0) << IniSaveError();
    EXPECT_TRUE(FileFaultsSpent()) << "the rename was not tried again";
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("Loose = yes\n\n[Screen Setup]\nScreenMode = 1\n"
                                                      "ScreenWidth = 640\n\n[KeyDefinitions]\nFire = \"F\" \"RCtrl\"\n"));
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), std::vector<std::string>{"zorbax.cfg"});
}

// A new file that cannot be moved into place leaves nothing behind.
TEST_F(SaveTest, ANewFileThatCannotBeMovedInLeavesNothing)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    ArmFileFault(FileFault{FileStep::Replace, 0, DiskFull});
    EXPECT_EQ(IniSave(handle, path.c_str()), -1);
    EXPECT_EQ(IniSaveError(), DiskFull);
    EXPECT_TRUE(FolderNames(fs::path(path).parent_path().string()).empty());
}
#else
// The new file gets the old file's permission bits, whatever the creation mask would allow.
TEST_F(SaveTest, TheReplacedFileKeepsItsPermissions)
{
    IniHandle handle = SmallStore();
    std::string path = ScratchPath("zorbax.cfg");
    WriteFileBytes(path, OldContent);
    mode_t previousMask = umask(022);
    for (mode_t mode : {mode_t{0600}, mode_t{0666}, mode_t{0640}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(IniSave(handle, path.c_str()), 0);
        struct stat information;
        ASSERT_EQ(stat(path.c_str(), &information), 0);
        EXPECT_EQ(information.st_mode & 07777, mode);
    }
    umask(previousMask);
}

// A folder the user may not write to: the save fails and the old file stays; the same save goes
// through once the folder may be written. Run as a plain user, whom permissions bind.
TEST_F(SaveTest, AReadOnlyFolderLeavesTheOldFile)
{
    std::string path = ScratchPath("locked.cfg");
    WriteFileBytes(path, OldContent);
    std::string folder = fs::path(path).parent_path().string();
    ASSERT_TRUE(GiveToPlainUser(folder) && GiveToPlainUser(path));
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    auto saveAsPlainUser = [&path] {
        IniHandle handle = IniCreate("plain");
        IniWriteRaw(handle, "New", "Value", "1");
        return IniSave(handle, path.c_str()) == 0 ? 0 : 1 + (IniSaveError() == AccessDenied ? 1 : 0);
    };
    EXPECT_EQ(RunAsPlainUser(saveAsPlainUser), 2) << "the save went through or failed for another reason";
    EXPECT_EQ(ReadFileBytes(path), OldContent);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"locked.cfg"});
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(RunAsPlainUser(saveAsPlainUser), 0);
    EXPECT_EQ(ReadFileBytes(path), "[New]\nValue = 1\n");
}
#endif

TEST_F(SaveTest, ASuccessfulSaveReplacesTheOldFile)
{
    IniHandle handle = IniCreate("replace");
    IniWriteRaw(handle, "New", "Value", "1");
    std::string path = ScratchPath("replace.cfg");
    WriteFileBytes(path, std::string(4096, 'x'));  // longer than the new content
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("[New]\nValue = 1\n"));
    EXPECT_EQ(FolderNames(fs::path(path).parent_path().string()), std::vector<std::string>{"replace.cfg"});
}

}  // namespace
