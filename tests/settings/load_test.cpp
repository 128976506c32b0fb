// File access and loading: existence checks, exact binary reads, and loads that succeed.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "files/file_text.h"
#include "tests/fixtures/settings_test_support.h"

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

// The text in UTF-16 with its byte-order mark, as Notepad saves "Unicode" files: little-endian,
// or big-endian when bigEndian.
std::string Utf16WithMark(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// What the narrow text of "Ärger" is: the ANSI code page on Windows (1252 here), UTF-8
// elsewhere. Characters the code page cannot hold become '?' there, one for each UTF-16 unit of a
// trophy, a character of two units.
#ifdef _WIN32
constexpr const char* ArgerNarrow = "\xC4rger";
constexpr const char* CyrillicNarrow = "????";
constexpr const char* TrophyNarrow = "??";
#else
constexpr const char* ArgerNarrow = "\xC3\x84rger";
constexpr const char* CyrillicNarrow = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0";
constexpr const char* TrophyNarrow = "\xF0\x9F\x8F\x86";
#endif

// Files as editors save them: with a UTF-8 byte-order mark, or in UTF-16 with a mark in either
// byte order. Every section is read, the text in the narrow code page, with no line reported;
// the save writes plain text without a mark. A file of a lone mark is empty.
TEST_F(LoadTest, ByteOrderMarksAreReadAsTheTextTheyMark)
{
    const std::u16string text = u"[Screen Setup]\r\nScreenWidth = 800\r\n\r\n[Multiplayer]\r\n"
                                u"PlayerName = \"\u00c4rger\"\r\nTeam = \"\u0418\u0433\u0440\u0430\"\r\n"
                                u"Emblem = \U0001F3C6\r\n";
    const std::string narrow = std::string("[Screen Setup]\nScreenWidth = 800\n\n[Multiplayer]\nPlayerName = \"") +
                               ArgerNarrow + "\"\nTeam = \"" + CyrillicNarrow + "\"\nEmblem = " + TrophyNarrow + "\n";
    const std::string quotedArger = std::string("\"").append(ArgerNarrow).append("\"");
    struct Case { const char* what; std::string bytes; };
    const Case files[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[Screen Setup]\r\nScreenWidth = 800\r\n\r\n[Multiplayer]\r\nPlayerName = \"" +
                           std::string(ArgerNarrow) + "\"\r\nTeam = \"" + CyrillicNarrow + "\"\r\nEmblem = " +
                           TrophyNarrow + "\r\n"},
        {"UTF-16 little-endian", Utf16WithMark(text, false)},
        {"UTF-16 big-endian", Utf16WithMark(text, true)},
    };
    for (const Case& file : files) {
        SCOPED_TRACE(file.what);
        std::string path = ScratchPath("zorbax.cfg");
        WriteFileBytes(path, file.bytes);
        testing::internal::CaptureStdout();
        IniHandle handle = IniLoad(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(IniSectionCount(handle), 2);
        EXPECT_STREQ(IniRawValue(handle, "Screen Setup", "ScreenWidth"), "800");
        EXPECT_EQ(IniRawValue(handle, "Multiplayer", "PlayerName"), quotedArger);
        EXPECT_STREQ(IniRawValue(handle, "Multiplayer", "Emblem"), TrophyNarrow);
        ASSERT_EQ(IniSave(handle, path.c_str()), 0);
        EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds(narrow));
        IniFree(handle);
    }

    const Case empty[] = {
        {"no bytes", ""}, {"UTF-8 mark", "\xEF\xBB\xBF"}, {"UTF-16 little-endian mark", "\xFF\xFE"},
        {"UTF-16 big-endian mark", "\xFE\xFF"}, {"UTF-16 mark and half a unit", "\xFF\xFE["},
    };
    for (const Case& file : empty) {
        SCOPED_TRACE(file.what);
        std::string path = ScratchPath("empty.cfg");
        WriteFileBytes(path, file.bytes);
        testing::internal::CaptureStdout();
        IniHandle handle = IniLoad(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_GE(handle, 0);
        EXPECT_EQ(IniSectionCount(handle), 0);
        IniFree(handle);
    }
}

// A UTF-16 file whose last unit is the first half of a pair, with nothing after it to pair with:
// the half is read as '?', in either byte order, and nothing past the file's bytes is read.
TEST_F(LoadTest, AHalfPairAtTheEndOfAUtf16FileIsReadAsAStandIn)
{
    const std::u16string text = u"[S]\r\nLast = x" + std::u16string(1, char16_t{0xD83C});
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string path = ScratchPath("half.cfg");
        WriteFileBytes(path, Utf16WithMark(text, bigEndian));
        IniHandle handle = IniLoad(path.c_str());
        EXPECT_STREQ(IniRawValue(handle, "S", "Last"), "x?");
        IniFree(handle);
    }
}

// The store knows the bytes it last read or wrote: a file another program rewrote with other
// bytes has changed, one rewritten with the same bytes has not; one that is gone is told apart
// from one that cannot be read.
TEST_F(LoadTest, AStoreTellsWhetherItsFileWasChanged)
{
    std::string path = ScratchPath("zorbax.cfg");
    const std::string original = "[Screen Setup]\r\nScreenWidth = 800\r\n";
    WriteFileBytes(path, original);
    IniHandle handle = IniLoad(path.c_str());
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 0);
    WriteFileBytes(path, original);
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 0);
    WriteFileBytes(path, "[Screen Setup]\r\nScreenWidth = 640\r\n");
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 1);
    IniHandle loaded = -5;
    ASSERT_EQ(IniLoadIfChanged(handle, path.c_str(), &loaded), IniFileOther);
    ASSERT_GE(loaded, 0) << "the other bytes are loaded from the same read";
    EXPECT_STREQ(IniRawValue(loaded, "Screen Setup", "ScreenWidth"), "640");
    EXPECT_EQ(IniFileChanged(loaded, path.c_str()), IniFileSame);
    IniHandle untouched = -5;
    EXPECT_EQ(IniLoadIfChanged(loaded, path.c_str(), &untouched), IniFileSame);
    EXPECT_EQ(untouched, -5);

    IniWriteRaw(handle, "Screen Setup", "ScreenHeight", "600");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), 0) << "its own save is no change";

    IniHandle reloaded = -1;
    EXPECT_EQ(IniLoadIfChanged(-1, path.c_str(), &reloaded), IniFileOther) << "no store has read it";
    EXPECT_STREQ(IniRawValue(reloaded, "Screen Setup", "ScreenHeight"), "600");
    EXPECT_EQ(IniFileChanged(IniCreate("never read"), path.c_str()), 1);


    fs::remove(path);
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), IniFileMissing);
    IniHandle missing = -5;
    EXPECT_EQ(IniLoadIfChanged(-1, path.c_str(), &missing), IniFileMissing) << "a missing file does not end the run";
    EXPECT_EQ(missing, -5);
    EXPECT_EQ(IniFileChanged(-1, path.c_str()), IniFileMissing);
    fs::create_directory(path);
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), IniFileUnreadable);
    EXPECT_NE(IniSaveError(), 0);
}

// The fingerprint of some bytes, handed over in pieces that end at the given offsets.
FileFingerprint FingerprintInPieces(const std::string& bytes, std::vector<size_t> ends)
{
    FingerprintTaking taking;
    StartFingerprint(&taking);
    size_t start = 0;
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        AddToFingerprint(&taking, bytes.data() + start, end - start);
        start = end;
    }
    return FingerprintTaken(taking);
}

// A fingerprint depends on the bytes alone: handed over whole or in pieces of any sizes (a save
// hands them over a write at a time), the same bytes give the same one; a byte changed, added,
// dropped or moved gives another, and so do changes that cancel out in a weak hash: the high bit
// of three bytes flipped at once (three letters of a game entry made accented ones).
TEST(FileFingerprintTest, DependsOnTheBytesAlone)
{
    const char raw[] = "[Screen Setup]\r\nScreenWidth = 800\r\n\xff\0tail";
    const std::string bytes(raw, sizeof(raw) - 1);
    const FileFingerprint whole = FingerprintInPieces(bytes, {});
    EXPECT_TRUE(SameFingerprint(FingerprintOf(bytes.data(), bytes.size()), whole));
    for (size_t first = 0; first <= bytes.size(); ++first) {
        for (size_t second = first; second <= bytes.size(); ++second) {
            ASSERT_TRUE(SameFingerprint(FingerprintInPieces(bytes, {first, second}), whole)) << first << ", " << second;
        }
    }
    std::vector<std::string> others = {bytes + '\0', bytes.substr(0, bytes.size() - 1), bytes.substr(1), ""};
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        others.push_back(changed);
        if (at + 1 < bytes.size() && bytes[at] != bytes[at + 1]) {
            std::string swapped = bytes;
            std::swap(swapped[at], swapped[at + 1]);
            others.push_back(swapped);
        }
    }
    for (const std::string& other : others) {
        EXPECT_FALSE(SameFingerprint(FingerprintInPieces(other, {}), whole)) << testing::PrintToString(other);
    }

    const std::string game = "[Multiplayer]\nName = Rene\nTeam = Aaron Cesar\n";
    for (const std::vector<size_t>& flips : std::vector<std::vector<size_t>>{{7, 35, 39}, {0, 32, 64 - 24}, {3, 11}}) {
        std::string accented = game + std::string(64, 'x');
        const std::string before = accented;
        for (size_t at : flips) accented[at] = static_cast<char>(accented[at] ^ 0x80);
        EXPECT_FALSE(SameFingerprint(FingerprintInPieces(accented, {}), FingerprintInPieces(before, {})))
            << testing::PrintToString(flips);
    }
    EXPECT_FALSE(SameFingerprint(FileFingerprint{}, FileFingerprint{})) << "no fingerprint is no file's";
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
