// Saves in places only Windows has: a game at the root of a drive (a USB stick's, say), where the
// folder's own path ends in a backslash, and a link to nowhere that Wine follows only when it
// makes a file, where another program may make the file at that moment.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/file_fault.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* OldFile = "[Screen Setup]\nScreenWidth=640\n[Multiplayer]\nColor=3\n";

// The first drive letter no drive has, from Q on; 0 when none is free.
char FreeDriveLetter()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if ((drives & (1u << (letter - 'A'))) == 0) return letter;
    }
    return 0;
}

// The final path of the file or folder, as the system names it from a handle.
std::string FinalPathOf(const std::string& path)
{
    HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "(error " + std::to_string(GetLastError()) + ")";
    char final[1024] = "";
    GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    return final;
}

// The variable that asks this test program, started again, for the save at a drive's root: the
// root, such as "Q:\". The save runs in a process of its own since Wine keeps the drives it has
// seen for the process's life, and a later folder that happened to get the removed drive's
// inode would be named on that drive.
constexpr const char* DriveRootSaveVariable = "ZORBAX_DRIVE_ROOT_SAVE";

// In the program started for it: waits until Wine names the root on its drive (Wine reads its
// drives again now and then), then saves a change; the exit code is the result, 10 higher, or 5
// when the drive never named its root.
bool RunTheDriveRootSaveWhenAsked()
{
    char root[16] = "";
    if (GetEnvironmentVariableA(DriveRootSaveVariable, root, sizeof root) == 0) return false;
    int tries = 0;
    for (; tries < 100 && FinalPathOf(root).rfind(std::string("\\\\?\\") + root, 0) != 0; ++tries) Sleep(50);
    if (tries == 100) {
        std::printf("the drive %s never named its root: %s\n", root, FinalPathOf(root).c_str());
        ExitProcess(5);
    }
    const std::string path = std::string(root) + "zorbax.cfg";
    IniHandle handle = IniLoad(path.c_str());
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
    const int result = IniSaveIfUnchanged(handle, path.c_str());
    if (result != 0) std::printf("the save at the drive's root: %s\n", SystemReason(IniSaveError()).c_str());
    ExitProcess(static_cast<UINT>(10 + result));
}
const bool DriveRootSaveChild = RunTheDriveRootSaveWhenAsked();

class SaveWindowsPlacesTest : public SettingsTest {
protected:
    void TearDown() override
    {
        if (!driveLink.empty()) RunUnixCommand("rm -f \"$1\"", {driveLink});
        ClearFileFaults();
        SettingsTest::TearDown();
    }

    // Makes the folder the root of a drive of Wine's, as a USB stick's root is one on Windows: the
    // drive's link in the prefix's dosdevices folder; its letter, or 0 when it cannot be made.
    char MapDriveTo(const fs::path& folder)
    {
        char prefix[4096] = "";
        const char letter = FreeDriveLetter();
        if (letter == 0 || GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix) == 0) return 0;
        const std::string link = std::string(prefix) + "/dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ":";
        if (RunUnixCommand("ln -s \"$1\" \"$2\"", {UnixPathFor(folder), link}) != 0) return 0;
        driveLink = link;
        return letter;
    }

    std::string driveLink;
};

// At a drive's root a stale temporary file is swept like anywhere else, and the save's own leaves
// nothing: the drive's root path ends in its backslash, which the sweep must not double.
TEST_F(SaveWindowsPlacesTest, AStaleTemporaryFileAtADrivesRootIsSwept)
{
    const fs::path folder = ScratchPath("stick");
    fs::create_directories(folder);
    const char letter = MapDriveTo(folder);
    if (letter == 0) GTEST_SKIP() << "no drive could be made here (not under Wine, or no free letter)";
    WriteFileBytes(folder / "zorbax.cfg", OldFile);
    WriteFileBytes(folder / "zorbax.cfg.setup-0123456789abcdef.tmp", "a killed save's");
    const int code = RunThisProgramWith(DriveRootSaveVariable, std::string(1, letter) + ":\\");
    if (code == 5) GTEST_SKIP() << "Wine never named the new drive's root on it";
    EXPECT_EQ(code, 10) << "the save at the drive's root gave " << code - 10;
    EXPECT_NE(ReadFileBytes(folder / "zorbax.cfg").find("1024"), std::string::npos);
    EXPECT_EQ(FolderNames(folder.string()), std::vector<std::string>{"zorbax.cfg"});
}

// A link to nowhere is followed by making the file for a moment; a file that another program made
// there in that very moment is that program's, empty or not: it stays, and the save, which never
// read a file, finds it and writes nothing.
TEST_F(SaveWindowsPlacesTest, AFileAnotherProgramMakesAtALinksEndIsNeverRemoved)
{
    const fs::path linked = fs::path(ScratchPath("settings")) / "zorbax.cfg";
    fs::create_directories(linked.parent_path());
    const fs::path path = ScratchPath("zorbax.cfg");
    if (!MakeNotedLink(linked, path)) GTEST_SKIP() << "no link could be made here";

    static fs::path madeThere;
    madeThere = linked;
    ArmFileFault(FileFault{FileStep::Resolve, 0, 0, 1, [] { WriteFileBytes(madeThere, ""); }});
    IniHandle handle = ParseQuietly(OldFile);
    EXPECT_EQ(IniSaveIfUnchanged(handle, path.string().c_str()), 1) << SystemReason(IniSaveError());
    IniFree(handle);
    EXPECT_TRUE(FileFaultsSpent()) << "the link was never followed";
    EXPECT_TRUE(fs::exists(linked)) << "the other program's file was removed";
    EXPECT_EQ(ReadFileBytes(linked), "");
    EXPECT_TRUE(IsSymbolicLink(path));
}

}  // namespace
