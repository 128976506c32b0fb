// The store: slots, case-insensitive names, order, enumeration, the results for missing things,
// and the memory that replaced values leave.
#include <cstring>
#include <string>
#include <vector>

#include "settings/store.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

using StoreTest = SettingsTest;

TEST_F(StoreTest, SlotsAreTakenLowestFirstUpToTwenty)
{
    for (IniHandle expected = 0; expected < 20; ++expected) {
        EXPECT_EQ(IniCreate("store"), expected);
    }
    EXPECT_EQ(IniCreate("one too many"), -1);

    IniFree(7);
    EXPECT_EQ(IniCreate("again"), 7);
}

TEST_F(StoreTest, FreeIgnoresHandlesThatNameNoStore)
{
    IniHandle live = IniCreate("live");
    IniSetValue(live, "Sound Setup", "MixRate", "22050");
    IniFree(-1);
    IniFree(25);
    IniFree(live + 1);
    EXPECT_STREQ(IniRawValue(live, "Sound Setup", "MixRate"), "22050");
    IniFree(live);
    EXPECT_EQ(IniSectionCount(live), 0);
    IniFree(live);  // a second release of the same slot does nothing
}

TEST_F(StoreTest, CreateKeepsTheFirst127CharactersOfTheName)
{
    std::string longName(200, 'n');
    longName[126] = 'L';
    IniHandle handle = IniCreate(longName.c_str());
    EXPECT_EQ(std::string(FindStore(handle)->name), longName.substr(0, 127));
}

TEST_F(StoreTest, NamesMatchIgnoringLetterCaseAndKeepTheFirstSpelling)
{
    IniHandle handle = IniCreate("case");
    IniSetValue(handle, "Screen Setup", "ScreenMode", "1");
    IniSetValue(handle, "SCREEN setup", "screenMODE", "0");

    EXPECT_EQ(IniSectionCount(handle), 1);
    EXPECT_STREQ(IniSectionName(handle, 0), "Screen Setup");
    EXPECT_EQ(IniEntryCount(handle, "screen SETUP"), 1);
    EXPECT_STREQ(IniEntryName(handle, "Screen Setup", 0), "ScreenMode");
    EXPECT_STREQ(IniRawValue(handle, "screen setup", "SCREENMODE"), "0");
    EXPECT_EQ(IniFindSection(handle, "sCrEeN sEtUp"), IniAddSection(handle, "Screen Setup"));
}

TEST(IniNamesEqual, FoldsOnlyTheAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"MixRate", "mIXrATE", true},
        {"Move_Forward", "MOVE_FORWARD", true},
        {"Z", "z", true},                    // the ends of the letters, past and within a word
        {"A_Zoom_Z", "a_zOOM_z", true},
        {"Zone_Zero_Z", "zONE_zERO_z", true},
        {"", "", true},
        {"[", "{", false},           // differ by the letter-case bit but are not letters
        {"@", "`", false},
        {"\xC4", "\xE4", false},     // bytes above 127 compare exactly
        {"Fire", "Fire ", false},
        {"Fire", nullptr, false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniNamesEqual(c.a, c.b), c.equal) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
}

// The entry lookup of a section the store handed out, in a loaded store and in stores filled by
// sets (one with sections past the first page of records, one with an indexed section): names
// match in any letter case, and the entry gives its own name and value, the value as last set.
TEST_F(StoreTest, FindEntryGivesTheEntrysNameAndValue)
{
    IniHandle loaded = ParseQuietly("[Sound Setup]\nMixRate = 22050\nFXDevice = 1\n");
    IniHandle many = IniCreate("many sections");
    for (int i = 0; i < 100; ++i) {
        IniSetValue(many, ("Section" + std::to_string(i)).c_str(), "MixRate", std::to_string(i).c_str());
    }
    IniSetValue(many, "Section80", "MixRate", "set again");
    IniAddSection(many, "Empty");
    for (int i = 0; i < 20; ++i) {
        IniSetValue(many, "Indexed", ("Key" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    }
    struct Case {
        IniHandle handle;
        const char* section;
        const char* name;
        const char* entry;  // the name and value found; null for none
        const char* value;
    };
    const Case cases[] = {
        {loaded, "Sound Setup", "MixRate", "MixRate", "22050"},
        {loaded, "SOUND setup", "mixRATE", "MixRate", "22050"},
        {loaded, "Sound Setup", "fxdevice", "FXDevice", "1"},
        {many, "section3", "MIXRATE", "MixRate", "3"},
        {many, "Section80", "mixrate", "MixRate", "set again"},
        {many, "Indexed", "KEY17", "Key17", "17"},
        {loaded, "Sound Setup", "MixRat", nullptr, nullptr},
        {loaded, "Sound Setup", "Missing", nullptr, nullptr},
        {many, "Empty", "MixRate", nullptr, nullptr},
        {many, "Indexed", "Key20", nullptr, nullptr},
        {loaded, "Sound Setup", nullptr, nullptr, nullptr},
        {loaded, "Missing", "MixRate", nullptr, nullptr},  // a null section
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + (c.name != nullptr ? c.name : "null"));
        IniEntry found = IniFindEntry(IniFindSection(c.handle, c.section), c.name);
        EXPECT_STREQ(found.name, c.entry);
        EXPECT_STREQ(found.value, c.value);
    }
}

TEST_F(StoreTest, SectionsAndEntriesEnumerateInFirstInsertionOrderClampedAtTheEnds)
{
    IniHandle handle = IniCreate("order");
    IniSetValue(handle, "Sound Setup", "FXDevice", "0");
    IniAddSection(handle, "Controls");
    IniSetValue(handle, "Screen Setup", "ScreenMode", "1");
    IniSetValue(handle, "Screen Setup", "ScreenWidth", "640");
    IniSetValue(handle, "sound setup", "fxdevice", "1");  // rewriting moves nothing

    EXPECT_EQ(IniSectionCount(handle), 3);
    const std::vector<std::pair<int, const char*>> sectionAt = {
        {-1, "Sound Setup"}, {0, "Sound Setup"}, {1, "Controls"}, {2, "Screen Setup"},
        {3, "Screen Setup"}, {10, "Screen Setup"}};
    for (const auto& [position, name] : sectionAt) {
        EXPECT_STREQ(IniSectionName(handle, position), name) << "position " << position;
    }
    // A short section is walked; one of more than eight entries has an index of positions.
    for (int i = 0; i < 12; ++i) {
        IniSetValue(handle, "Big", ("Key" + std::to_string(i)).c_str(), "1");
    }
    struct EntryCase {
        const char* section;
        int position;
        const char* name;
    };
    const EntryCase entryAt[] = {
        {"Screen Setup", -5, "ScreenMode"}, {"Screen Setup", 1, "ScreenWidth"}, {"Screen Setup", 2, "ScreenWidth"},
        {"Screen Setup", 9, "ScreenWidth"}, {"Big", -1, "Key0"},               {"Big", 11, "Key11"},
        {"Big", 12, "Key11"},               {"Big", 1000, "Key11"},
    };
    for (const EntryCase& c : entryAt) {
        EXPECT_STREQ(IniEntryName(handle, c.section, c.position), c.name) << c.section << " at " << c.position;
    }
}

TEST_F(StoreTest, ManyNamesStayFindableAndOrdered)
{
    // Enough names to make the indexes grow several times.
    IniHandle handle = IniCreate("many");
    for (int i = 0; i < 300; ++i) {
        IniSetValue(handle, ("Section" + std::to_string(i)).c_str(), "Key", std::to_string(i).c_str());
        IniSetValue(handle, "Big", ("Entry" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    }
    ASSERT_EQ(IniSectionCount(handle), 301);
    ASSERT_EQ(IniEntryCount(handle, "BIG"), 300);
    for (int i = 0; i < 300; ++i) {
        std::string number = std::to_string(i);
        EXPECT_STREQ(IniRawValue(handle, ("SECTION" + number).c_str(), "key"), number.c_str());
        EXPECT_STREQ(IniRawValue(handle, "big", ("entry" + number).c_str()), number.c_str());
        EXPECT_STREQ(IniEntryName(handle, "Big", i), ("Entry" + number).c_str());
    }
    EXPECT_STREQ(IniSectionName(handle, 1), "Big");
    EXPECT_STREQ(IniSectionName(handle, 300), "Section299");
}

TEST_F(StoreTest, MissingThingsGiveTheirOwnResults)
{
    IniHandle empty = IniCreate("empty");
    IniHandle filled = IniCreate("filled");
    IniSetValue(filled, "Screen Setup", "ScreenMode", "1");
    IniAddSection(filled, "Controls");

    // A handle that names no store, and a store without sections.
    for (IniHandle handle : {IniHandle{-1}, IniHandle{25}, IniHandle{19}, empty}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(IniFindSection(handle, "Screen Setup"), nullptr);
        EXPECT_EQ(IniSectionCount(handle), 0);
        EXPECT_STREQ(IniSectionName(handle, 0), "");
        EXPECT_EQ(IniEntryCount(handle, "Screen Setup"), 0);
        EXPECT_EQ(IniEntryName(handle, "Screen Setup", 0), nullptr);
        EXPECT_EQ(IniRawValue(handle, "Screen Setup", "ScreenMode"), nullptr);
        EXPECT_FALSE(IniHasEntry(handle, "Screen Setup", "ScreenMode"));
    }
    EXPECT_EQ(IniAddSection(-1, "Screen Setup"), nullptr);
    IniSetValue(25, "Screen Setup", "ScreenMode", "2");   // reaches no store, not even a live one
    EXPECT_EQ(IniSectionCount(25), 0);
    EXPECT_EQ(IniSectionCount(empty), 0);
    EXPECT_STREQ(IniRawValue(filled, "Screen Setup", "ScreenMode"), "1");

    // A missing section, a missing entry, and a section with no entries.
    EXPECT_EQ(IniEntryCount(filled, "Sound Setup"), 0);
    EXPECT_STREQ(IniEntryName(filled, "Sound Setup", 0), "");
    EXPECT_STREQ(IniRawValue(filled, "Sound Setup", "ScreenMode"), "");
    EXPECT_STREQ(IniRawValue(filled, "Screen Setup", "ScreenWidth"), "");
    EXPECT_FALSE(IniHasEntry(filled, "Screen Setup", "ScreenWidth"));
    EXPECT_EQ(IniEntryCount(filled, "Controls"), 0);
    EXPECT_STREQ(IniEntryName(filled, "Controls", 0), "");
}

TEST_F(StoreTest, AddSectionAppendsOnceAndCountsWithoutEntries)
{
    IniHandle handle = IniCreate("add");
    IniSection* added = IniAddSection(handle, "Controls");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(IniAddSection(handle, "CONTROLS"), added);
    EXPECT_EQ(IniSectionCount(handle), 1);
    EXPECT_EQ(IniEntryCount(handle, "Controls"), 0);
    EXPECT_STREQ(IniEntryName(handle, "Controls", 0), "");
}

TEST_F(StoreTest, MissingNamesAndValuesStoreNothingWhileEmptyTextsAreValid)
{
    IniHandle handle = IniCreate("nulls");
    EXPECT_EQ(IniAddSection(handle, nullptr), nullptr);
    EXPECT_EQ(IniFindSection(handle, nullptr), nullptr);
    IniSetValue(handle, nullptr, "Entry", "1");
    IniSetValue(handle, "Section", nullptr, "1");
    IniSetValue(handle, "Section", "Entry", nullptr);
    IniWriteRaw(handle, "Section", "Entry", nullptr);
    EXPECT_EQ(IniSectionCount(handle), 0);

    IniSetValue(handle, "", "", "");
    EXPECT_TRUE(IniHasEntry(handle, "", ""));
    EXPECT_STREQ(IniRawValue(handle, "", ""), "");
    EXPECT_FALSE(IniHasEntry(handle, "", nullptr));
}

TEST_F(StoreTest, SetValueReplacesOnlyTheValueAndCopiesTheText)
{
    IniHandle handle = IniCreate("copies");
    char value[] = "first";
    IniWriteRaw(handle, "Section", "Entry", value);
    value[0] = 'X';  // the store keeps its own copy
    EXPECT_STREQ(IniRawValue(handle, "Section", "Entry"), "first");
    IniSetValue(handle, "section", "entry", "second");
    EXPECT_STREQ(IniRawValue(handle, "Section", "ENTRY"), "second");
    EXPECT_STREQ(IniEntryName(handle, "Section", 0), "Entry");
    EXPECT_EQ(IniEntryCount(handle, "Section"), 1);
}

TEST_F(StoreTest, TextsOfEverySizeStayIntactBesideEachOther)
{
    // Sizes from empty to far beyond a block of the store's memory, the largest stored first
    // into a fresh store, each followed by small neighbours that must not overlap it. Names grow
    // with the values.
    const size_t sizes[] = {300000, 60000, 0, 1, 7, 8, 9, 100, 5000, 70000, 16, 200000};
    IniHandle handle = IniCreate("sizes");
    std::vector<std::string> values;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        std::string section = "Section " + std::string(sizes[i] / 2, 's') + std::to_string(i);
        std::string entry = "Entry" + std::string(sizes[i] / 3, 'e');
        values.push_back(std::string(sizes[i], static_cast<char>('a' + i)));
        IniSetValue(handle, section.c_str(), entry.c_str(), values.back().c_str());
        IniSetValue(handle, section.c_str(), "Next", std::to_string(i).c_str());
    }
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        std::string section = "SECTION " + std::string(sizes[i] / 2, 'S') + std::to_string(i);
        std::string entry = "entry" + std::string(sizes[i] / 3, 'E');
        EXPECT_EQ(std::string(IniRawValue(handle, section.c_str(), entry.c_str())), values[i]);
        EXPECT_STREQ(IniRawValue(handle, section.c_str(), "Next"), std::to_string(i).c_str());
        EXPECT_EQ(std::string(IniEntryName(handle, section.c_str(), 0)), "Entry" + std::string(sizes[i] / 3, 'e'));
    }
}

// The first value takes a piece of 32 bytes, which holds a value of up to 31 bytes and its zero
// byte; a value of 32 bytes must move, or its zero byte lands on the entry after it.
TEST_F(StoreTest, ReplacedValuesReadBackWhetherTheyFitTheOldPlaceOrNot)
{
    IniHandle handle = IniCreate("replace");
    IniSetValue(handle, "S", "Before", "before");
    IniSetValue(handle, "S", "Value", "a rather long first value");
    IniSetValue(handle, "S", "After", "after");
    struct Step {
        const char* value;  // null: the value's own text from the given offset
        size_t offset;
        const char* expected;
    };
    const Step steps[] = {
        {"shorter", 0, "shorter"},
        {"longer than the first value was", 0, "longer than the first value was"},
        {nullptr, 7, "than the first value was"},  // a part of the value itself
        {nullptr, 0, "than the first value was"},  // the value itself
        {"", 0, ""},
        {"grows again", 0, "grows again"},
        {"thirty-two bytes: one past room!", 0, "thirty-two bytes: one past room!"},
    };
    for (const Step& step : steps) {
        const char* value = step.value != nullptr ? step.value : IniRawValue(handle, "S", "Value") + step.offset;
        IniSetValue(handle, "s", "value", value);
        EXPECT_STREQ(IniRawValue(handle, "S", "Value"), step.expected);
        EXPECT_STREQ(IniRawValue(handle, "S", "Before"), "before");
        EXPECT_STREQ(IniRawValue(handle, "S", "After"), "after");
        EXPECT_STREQ(IniEntryName(handle, "S", 2), "After");
    }
    EXPECT_EQ(IniEntryCount(handle, "S"), 3);
}

TEST_F(StoreTest, NamesAndPositionsAgreeBeforeAndAfterASectionOutgrowsAShortScan)
{
    for (int count : {1, 8, 9, 10, 40}) {
        SCOPED_TRACE(count);
        IniHandle handle = IniCreate("growth");
        for (int i = 0; i < count; ++i) {
            IniSetValue(handle, "A Section Name", ("Entry_Name_" + std::to_string(i)).c_str(), "1");
            IniSetValue(handle, "a section name", ("ENTRY_NAME_" + std::to_string(i / 2)).c_str(), "2");
        }
        ASSERT_EQ(IniEntryCount(handle, "A SECTION NAME"), count);
        for (int i = 0; i < count; ++i) {
            std::string name = "Entry_Name_" + std::to_string(i);
            EXPECT_STREQ(IniEntryName(handle, "A Section Name", i), name.c_str());
            EXPECT_STREQ(IniRawValue(handle, "a section name", ("entry_name_" + std::to_string(i)).c_str()),
                         i < (count + 1) / 2 ? "2" : "1");
        }
        EXPECT_STREQ(IniEntryName(handle, "A Section Name", count), ("Entry_Name_" + std::to_string(count - 1)).c_str());
        IniFree(handle);
    }
}

// Values set again and again, growing and shrinking, in a loaded store and in one filled by
// sets: every piece a replaced value leaves is taken again, so the store's memory stays within a
// bound set by the largest values, and every value reads back as last set.
TEST_F(StoreTest, ValuesSetAgainAndAgainKeepTheMemoryBounded)
{
    IniHandle handle = ParseQuietly("[Loaded]\nKept = a value in the file\nOther = x\n");
    for (int i = 0; i < 12; ++i) {
        IniSetValue(handle, "Set", ("Entry" + std::to_string(i)).c_str(), "first");
    }
    // Lengths climb from 0 to 7,000 bytes and start again, with a value past the largest piece of
    // a shared block every 10,000 sets; the entries take turns.
    auto lengthOf = [](int set) { return set % 10000 == 9999 ? size_t{70000} : static_cast<size_t>(set % 1000) * 7; };
    const char* entries[] = {"Kept", "Other", "Entry3", "Entry11"};
    size_t boundAfterTwoRounds = 0;
    for (int set = 0; set < 100000; ++set) {
        const char* entry = entries[set % 4];
        const char* section = set % 4 < 2 ? "Loaded" : "Set";
        std::string value(lengthOf(set), static_cast<char>('a' + set % 26));
        IniSetValue(handle, section, entry, value.c_str());
        if (set % 97 == 0 || lengthOf(set) > 7000) {
            ASSERT_EQ(std::string(IniRawValue(handle, section, entry)), value) << "set " << set;
        }
        if (set == 19999) {
            boundAfterTwoRounds = StoreHeldBytes(FindStore(handle));
        }
    }
    EXPECT_LE(StoreHeldBytes(FindStore(handle)), boundAfterTwoRounds);
    EXPECT_LT(StoreHeldBytes(FindStore(handle)), size_t{2} * 1024 * 1024);
    EXPECT_STREQ(IniRawValue(handle, "Set", "Entry0"), "first");
    EXPECT_EQ(IniEntryCount(handle, "Loaded"), 2);
}

// A section past 4,096 entries, whose index then grows at once to hold every entry the store has
// room for: parsed from a file, then grown by sets past that room, every entry keeps its name,
// its place and its value.
TEST_F(StoreTest, ASectionOfThousandsOfEntriesKeepsEveryEntry)
{
    constexpr int Parsed = 7000;
    constexpr int Total = 9000;
    std::string text = "[Big]\n";
    for (int i = 0; i < Parsed; ++i) {
        text.append("Key").append(std::to_string(i)).append(" = ").append(std::to_string(i)).append("\n");
    }
    IniHandle handle = ParseQuietly(text.append("[Small]\nOne = 1\n"));
    for (int i = Parsed; i < Total; ++i) {
        IniSetValue(handle, "big", ("KEY" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    }
    ASSERT_EQ(IniEntryCount(handle, "Big"), Total);
    for (int i = 0; i < Total; ++i) {
        const std::string number = std::to_string(i);
        ASSERT_STREQ(IniEntryName(handle, "Big", i), ((i < Parsed ? "Key" : "KEY") + number).c_str()) << i;
        ASSERT_STREQ(IniRawValue(handle, "Big", ("key" + number).c_str()), number.c_str()) << i;
    }
    EXPECT_STREQ(IniRawValue(handle, "Small", "One"), "1");
}

// A section that the file holds in two pieces, each large enough for an index, keeps its
// entries in file order, and one entry written twice keeps its first place and its last value.
TEST_F(StoreTest, ASectionInTwoPiecesOfAFileKeepsItsOrder)
{
    std::vector<std::string> names;
    std::string text = "[A]\n";
    for (int i = 0; i < 24; ++i) {
        names.push_back(std::string("k").append(std::to_string(i)));
        text.append(i == 12 ? "[B]\nx = 1\n[A]\nk3 = again\n" : "").append(names.back()).append(" = ").append(std::to_string(i)).append("\n");
    }
    IniHandle handle = ParseQuietly(text);
    ASSERT_EQ(IniEntryCount(handle, "A"), 24);
    for (int i = 0; i < 24; ++i) {
        const std::string value = i == 3 ? "again" : std::to_string(i);
        EXPECT_STREQ(IniEntryName(handle, "A", i), names[static_cast<size_t>(i)].c_str());
        EXPECT_STREQ(IniRawValue(handle, "A", names[static_cast<size_t>(i)].c_str()), value.c_str());
    }
    EXPECT_STREQ(IniEntryName(handle, "A", 99), "k23");
    EXPECT_STREQ(IniSectionName(handle, 1), "B");
}

// A value of the section before any header, at the very end of a text without a line break,
// set shorter and longer: the section's name and every value stay readable and save as set.
TEST_F(StoreTest, TheLastValueOfTheUnnamedSectionCanBeSetAgain)
{
    IniHandle handle = ParseQuietly("Loose = abc");
    for (const char* value : {"", "a", "abcdef", ""}) {
        IniSetValue(handle, "", "Loose", value);
        EXPECT_STREQ(IniSectionName(handle, 0), "");
        EXPECT_STREQ(IniRawValue(handle, "", "Loose"), value);
    }
    std::string path = ScratchPath("unnamed.cfg");
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("Loose = \n"));
}

// The store keeps its own copy of a parsed text: the caller's text may change or go.
TEST_F(StoreTest, AParsedTextIsTheStoresOwn)
{
    std::string text = "[Screen Setup]\nScreenMode = 1\nScreenWidth=640";
    IniHandle handle = IniCreate("own");
    IniParse(handle, text.data(), static_cast<ptrdiff_t>(text.size()));
    text.assign(text.size(), '#');
    EXPECT_STREQ(IniSectionName(handle, 0), "Screen Setup");
    EXPECT_STREQ(IniEntryName(handle, "Screen Setup", 1), "ScreenWidth");
    EXPECT_STREQ(IniRawValue(handle, "Screen Setup", "ScreenMode"), "1");
    EXPECT_STREQ(IniRawValue(handle, "Screen Setup", "ScreenWidth"), "640");
}

#if defined(__SANITIZE_ADDRESS__)
// Reading the byte after a text's zero byte ends the run with the checker's report.
void ExpectReadPastCaught(const char* text)
{
    EXPECT_DEATH(
        {
            volatile char past = text[std::strlen(text) + 1];
            (void)past;
        },
        "AddressSanitizer");
}

// Texts added by a set, in pieces of 16 bytes or more, or in a block of their own past 64 KB:
// whether the text and its zero byte fill the piece or not, the byte after them is caught.
TEST_F(StoreTest, AReadPastAStoredTextIsCaughtByTheAddressChecker)
{
    struct Case {
        const char* what;
        std::string first;  // set before value, which then takes the first one's piece if it fits
        std::string value;
    };
    const Case cases[] = {
        {"short of its piece", "", "value"},
        {"filling its piece", "", std::string(15, 'f')},
        {"set again, filling the piece of the text before", "v", std::string(15, 'a')},
        {"set again, shorter than the text before", std::string(30, 'v'), "short"},
        {"in a block of its own", "", std::string(70000, 'b')},
        {"set again, shorter, in a block of its own", std::string(70000, 'v'), std::string(69000, 's')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniHandle handle = IniCreate("checked");
        if (!c.first.empty()) {
            IniSetValue(handle, "Section", "Entry", c.first.c_str());
        }
        IniSetValue(handle, "Section", "Entry", c.value.c_str());
        IniSetValue(handle, "Section", "Other", "other");
        const char* value = IniRawValue(handle, "Section", "Entry");
        ASSERT_EQ(std::string(value), c.value);
        ExpectReadPastCaught(value);
        IniFree(handle);
    }
}

// In a parsed text's kept bytes, whatever lies between texts (blanks, comments, line ends) is
// unaddressable too, to the checker's granule of eight bytes; so is the rest of a kept value set
// again in its place, and a value too long for that place moves to a piece of its own.
TEST_F(StoreTest, AReadPastALoadedTextIsCaughtByTheAddressChecker)
{
    // As loaded, shorter than the kept value, as long, and longer: 15 bytes fill a piece of 16.
    const char* values[] = {nullptr, "v", "vwxyz", "fifteen bytes!!"};
    for (const char* set : values) {
        SCOPED_TRACE(set == nullptr ? "as loaded" : set);
        IniHandle handle = ParseQuietly("[Section]\nEntry = value                \nOther = other\n");
        if (set != nullptr) {
            IniSetValue(handle, "Section", "Entry", set);
        }
        const char* value = IniRawValue(handle, "Section", "Entry");
        ASSERT_STREQ(value, set == nullptr ? "value" : set);
        ExpectReadPastCaught(value);
        IniFree(handle);
    }
}
#endif

}  // namespace
