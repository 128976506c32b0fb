// Saves and loads where players keep their files: game folders named in any script, paths near
// and past the length limit, and a zorbax.cfg that is a link to a file elsewhere.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "files/save_file.h"
#include "tests/fixtures/game_folder_names.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* GameContent = "[Multiplayer]\nPlayerName = \"Rook\"\n";

class SavePlacesTest : public SettingsTest {
protected:
    void SetUp() override { previous_ = fs::current_path(); }
    void TearDown() override
    {
        fs::current_path(previous_);
        SettingsTest::TearDown();
    }

    // Saves a store with one changed value twice to path, as the tool's first and second save
    // do, and loads the file back: the first save creates it, the second replaces it.
    void SaveTwiceAndLoad(const std::string& path, const fs::path& file)
    {
        IniHandle handle = ParseQuietly(GameContent);
        IniWriteInt(handle, "Screen Setup", "ScreenWidth", 800, 0);
        ASSERT_EQ(IniSave(handle, path.c_str()), 0) << "error " << IniSaveError();
        IniWriteInt(handle, "Screen Setup", "ScreenWidth", 1024, 0);
        ASSERT_EQ(IniSave(handle, path.c_str()), 0) << "error " << IniSaveError();
        EXPECT_EQ(ReadFileBytes(file), WithNativeLineEnds("[Multiplayer]\nPlayerName = \"Rook\"\n\n"
                                                                   "[Screen Setup]\nScreenWidth = 1024\n"));
        IniHandle loaded = IniLoad(path.c_str());
        EXPECT_STREQ(IniRawValue(loaded, "Screen Setup", "ScreenWidth"), "1024");
        EXPECT_STREQ(IniRawValue(loaded, "Multiplayer", "PlayerName"), "\"Rook\"");
    }

private:
    fs::path previous_;
};

// The path the store is given for the file in folder: its full path where the platform's
// narrow paths can spell it (the ANSI code page on Windows, UTF-8 elsewhere), otherwise the
// relative name, with the folder made current, as setup.exe does.
std::string StorePathFor(const fs::path& folder, const char* name)
{
#ifdef _WIN32
    std::wstring wide = (folder / name).wstring();
    BOOL lost = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (!lost && size > 0) {
        std::string ansi(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
        ansi.resize(ansi.size() - 1);
        return ansi;
    }
    fs::current_path(folder);
    return name;
#else
    return (folder / name).string();
#endif
}

TEST_F(SavePlacesTest, GameFoldersOfAnyNameAreSavedAndLoaded)
{
    for (const GameFolderName& game : GameFolderNames) {
        SCOPED_TRACE(game.what);
        fs::path folder = fs::path(ScratchPath("")) / game.name;
        ASSERT_TRUE(fs::create_directory(folder));
        SaveTwiceAndLoad(StorePathFor(folder, "zorbax.cfg"), folder / "zorbax.cfg");
        EXPECT_TRUE(fs::is_regular_file(folder / "zorbax.cfg"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "more than zorbax.cfg";
        fs::current_path(ScratchPath(""));
    }
}

// Makes nested folders under base so that base's folder chain plus "\zorbax.cfg" is length
// characters long, and gives the innermost folder.
fs::path FolderForFileOfLength(const fs::path& base, size_t length)
{
    const size_t fileLength = std::string("/zorbax.cfg").size();
    fs::path folder = base;
    while (folder.native().size() + fileLength < length) {
        size_t room = length - fileLength - folder.native().size() - 1;
        folder /= std::string(std::min<size_t>(room, 100), 'd');
    }
    fs::create_directories(folder);
    return folder;
}

// Removes the file and the folders above it up to base, whatever the length of their paths.
void RemoveChain(const fs::path& file, const fs::path& base)
{
#ifdef _WIN32
    auto extended = [](const fs::path& path) { return L"\\\\?\\" + fs::absolute(path).wstring(); };
    DeleteFileW(extended(file).c_str());
    for (fs::path folder = file.parent_path(); folder != base.parent_path(); folder = folder.parent_path()) {
        RemoveDirectoryW(extended(folder).c_str());
    }
#else
    (void)file;
    fs::remove_all(base);
#endif
}

// The temporary file of a save is longer than the file's own name: a file whose temporary file
// (27 characters longer) or the sweep's search for stale ones (12 longer) is just at the length
// limit, one a few characters under the limit, one just at it and one over it, are all replaced.
TEST_F(SavePlacesTest, LongPathsAreSavedAndLoaded)
{
    for (size_t length : {size_t{233}, size_t{248}, size_t{255}, size_t{259}, size_t{260}, size_t{300}}) {
        SCOPED_TRACE(length);
        fs::path folder = FolderForFileOfLength(ScratchPath(std::to_string(length)), length);
        ASSERT_EQ((folder / "zorbax.cfg").native().size(), length);
        fs::current_path(folder);
        SaveTwiceAndLoad("zorbax.cfg", folder / "zorbax.cfg");
        fs::current_path(ScratchPath(""));
        RemoveChain(folder / "zorbax.cfg", ScratchPath(std::to_string(length)));
    }
}

// A zorbax.cfg that is a link to a file in another folder, or on another file system: the save
// updates that file and leaves the link as it is, and nothing else is left in either folder. A
// link to a file not there yet (a linked folder not filled yet) behaves as the game's own write
// through it would: a first save, plain or checked, creates the file where the link points and
// the link stays; with the folder it points into missing, the save fails with the system's reason
// (never "in use") and leaves nothing.
TEST_F(SavePlacesTest, ALinkedFileIsUpdatedWhereItLives)
{
    fs::path elsewhere = ScratchPath("elsewhere");
    fs::path other = ScratchPath("other file system");
    fs::create_directories(elsewhere);
    fs::create_directories(other);
    bool mounted = MountNotedFileSystem(other);
    struct Case { const char* what; fs::path real; };
    std::vector<Case> cases = {{"another folder", elsewhere / "real.cfg"}};
    if (mounted) {
        cases.push_back({"another file system", other / "real.cfg"});
    } else {
        std::printf("[   NOTE   ] cannot mount a tmpfs here: a link to another file system is not tried\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path game = ScratchPath(std::string("game ") + c.what);
        fs::create_directories(game);
        WriteFileBytes(c.real, GameContent);
        ASSERT_TRUE(MakeNotedLink(c.real, game / "zorbax.cfg"));
        fs::current_path(game);
        SaveTwiceAndLoad("zorbax.cfg", c.real);
        EXPECT_TRUE(IsSymbolicLink(game / "zorbax.cfg"));
        EXPECT_EQ(FolderNames(game.string()), std::vector<std::string>{"zorbax.cfg"});
        EXPECT_EQ(FolderNames(c.real.parent_path().string()), std::vector<std::string>{"real.cfg"});
        fs::current_path(ScratchPath(""));
    }

    fs::path dangling = ScratchPath("dangling");
    fs::create_directories(dangling);
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "plain");
        fs::remove(elsewhere / "missing.cfg");
        ASSERT_TRUE(MakeNotedLink(elsewhere / "missing.cfg", dangling / "zorbax.cfg"));
        fs::current_path(dangling);
        if (checked) {
            IniHandle handle = ParseQuietly(GameContent);
            ASSERT_EQ(IniSaveIfUnchanged(handle, "zorbax.cfg"), 0) << "error " << IniSaveError();
            EXPECT_EQ(ReadFileBytes(elsewhere / "missing.cfg"), WithNativeLineEnds(GameContent));
        } else {
            SaveTwiceAndLoad("zorbax.cfg", elsewhere / "missing.cfg");
        }
        EXPECT_TRUE(IsSymbolicLink(dangling / "zorbax.cfg"));
        EXPECT_EQ(FolderNames(dangling.string()), std::vector<std::string>{"zorbax.cfg"});
        EXPECT_EQ(FolderNames(elsewhere.string()), (std::vector<std::string>{"missing.cfg", "real.cfg"}));
        fs::current_path(ScratchPath(""));
        RemoveSymbolicLink(dangling / "zorbax.cfg");
    }

    ASSERT_TRUE(MakeNotedLink(fs::path("..") / "elsewhere" / "not made yet" / "zorbax.cfg", dangling / "zorbax.cfg"));
    fs::current_path(dangling);
    for (bool checked : {false, true}) {
        IniHandle handle = ParseQuietly(GameContent);
        EXPECT_EQ(checked ? IniSaveIfUnchanged(handle, "zorbax.cfg") : IniSave(handle, "zorbax.cfg"), -1);
        EXPECT_TRUE(IniSaveError() == NoSuchFile || IniSaveError() == NoSuchFolder)
            << (checked ? "checked: " : "plain: ") << IniSaveError();
    }
    EXPECT_TRUE(IsSymbolicLink(dangling / "zorbax.cfg"));
    // (Wine lists no link to nowhere.)
    for (const std::string& name : FolderNames(dangling.string())) EXPECT_EQ(name, "zorbax.cfg");
}

// Fills the file system of the folder with a file there named "filler", so that `room` bytes stay
// free (a tmpfs counts whole pages, so room is a multiple of the page size); the room then free.
// The folder is given with a separator at its end, or Wine tells of the file system it lies in.
uintmax_t FillLeaving(const fs::path& folder, uintmax_t room)
{
    std::error_code error;
    const uintmax_t available = fs::space(folder / "", error).available;
    if (!error && available > room) WriteFileBytes(folder / "filler", std::string(available - room, 'f'));
    const uintmax_t left = fs::space(folder / "", error).available;
    return error ? 0 : left;
}

// A game folder on a disk too full for the new file: the save fails with the system's reason for
// a full disk (the write that found no room tells it), the old file stays as it was, and nothing
// is left beside it. The text is larger than the whole disk and takes several writes, or it takes
// one write that finds room for a part only: a write that took part of the text must not be taken
// for the whole, which would put a cut-off file in place and call it saved.
TEST_F(SavePlacesTest, AFullDiskIsReportedAsSuch)
{
    constexpr uintmax_t WholeDisk = UINTMAX_MAX;  // the disk as mounted, nothing filled
    struct Case { const char* what; int entries; uintmax_t room; };
    const Case cases[] = {
        {"larger than the disk", 1500, WholeDisk},           // 1.5 MB on a disk of 1 MB
        {"one write, room for part of it", 200, 25 * 4096},  // 200 KB into 100 KB
    };
    const std::string value(1000, 'v');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniHandle handle = ParseQuietly(GameContent);
        for (int entry = 0; entry < c.entries; ++entry) {
            IniWriteRaw(handle, "Game", ("Entry" + std::to_string(entry)).c_str(), value.c_str());
        }
        const std::string measure = ScratchPath("measure.cfg");
        ASSERT_EQ(IniSave(handle, measure.c_str()), 0) << SystemReason(IniSaveError());
        const uintmax_t text = fs::file_size(measure);

        fs::path small = ScratchPath(c.what);
        fs::create_directories(small);
        if (!MountNotedFileSystem(small)) {
            std::printf("[   NOTE   ] cannot mount a tmpfs here: a full disk is not tried\n");
            return;
        }
        const fs::path file = small / "zorbax.cfg";
        WriteFileBytes(file, GameContent);
        std::vector<std::string> names = {"zorbax.cfg"};
        if (c.room != WholeDisk) {
            const uintmax_t room = FillLeaving(small, c.room);
            ASSERT_TRUE(room > 0 && room < text) << room << " bytes free for a text of " << text;
            ASSERT_LE(text, SaveWriteBytes) << "the text takes more than one write";
            names = {"filler", "zorbax.cfg"};
        }
        fs::current_path(small);
        EXPECT_EQ(IniSave(handle, "zorbax.cfg"), -1);
        EXPECT_EQ(IniSaveError(), DiskFull) << SystemReason(IniSaveError());
        fs::current_path(ScratchPath(""));
        const std::string after = ReadFileBytes(file);
        EXPECT_TRUE(after == GameContent) << "zorbax.cfg holds " << after.size() << " bytes, the old file "
                                          << std::string(GameContent).size();
        EXPECT_EQ(FolderNames(small.string()), names);
        IniFree(handle);
    }
}

}  // namespace
