// The store: slots, case-insensitive names, chain order and links, enumeration and the results
// for missing things.
#include <cstring>
#include <string>
#include <vector>

#include "settings/store_internal.h"
#include "tests/settings/settings_test_support.h"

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
    EXPECT_EQ(std::string(FindStore(handle)->file.name), longName.substr(0, 127));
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
    EXPECT_STREQ(IniEntryName(handle, "Screen Setup", -5), "ScreenMode");
    EXPECT_STREQ(IniEntryName(handle, "Screen Setup", 1), "ScreenWidth");
    EXPECT_STREQ(IniEntryName(handle, "Screen Setup", 9), "ScreenWidth");
}

TEST_F(StoreTest, ChainsEndAtANodeThatLinksToItself)
{
    IniHandle handle = IniCreate("links");
    IniSetValue(handle, "A", "one", "1");
    IniSetValue(handle, "B", "one", "1");
    IniSetValue(handle, "B", "two", "2");
    IniSetValue(handle, "B", "three", "3");
    IniSection* a = IniFindSection(handle, "A");
    IniSection* b = IniFindSection(handle, "B");

    EXPECT_EQ(a->prev, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, b);
    IniEntry* one = IniFindEntry(b, "one");
    IniEntry* two = IniFindEntry(b, "two");
    IniEntry* three = IniFindEntry(b, "three");
    EXPECT_EQ(b->entries, one);
    EXPECT_EQ(one->prev, one);
    EXPECT_EQ(one->next, two);
    EXPECT_EQ(two->prev, one);
    EXPECT_EQ(two->next, three);
    EXPECT_EQ(three->prev, two);
    EXPECT_EQ(three->next, three);
    EXPECT_EQ(IniFindEntry(a, "one")->next, IniFindEntry(a, "one"));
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
    EXPECT_EQ(IniFindEntry(nullptr, "ScreenMode"), nullptr);
}

TEST_F(StoreTest, AddSectionAppendsOnceAndCountsWithoutEntries)
{
    IniHandle handle = IniCreate("add");
    IniSection* added = IniAddSection(handle, "Controls");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(IniAddSection(handle, "CONTROLS"), added);
    EXPECT_EQ(IniSectionCount(handle), 1);
    EXPECT_EQ(IniEntryCount(handle, "Controls"), 0);
    EXPECT_EQ(added->entries, nullptr);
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
    EXPECT_EQ(IniFindEntry(IniFindSection(handle, ""), nullptr), nullptr);
}

TEST_F(StoreTest, SetValueReplacesOnlyTheValueAndCopiesTheText)
{
    IniHandle handle = IniCreate("copies");
    char value[] = "first";
    IniWriteRaw(handle, "Section", "Entry", value);
    value[0] = 'X';  // the store keeps its own copy
    EXPECT_STREQ(IniRawValue(handle, "Section", "Entry"), "first");
    IniEntry* entry = IniFindEntry(IniFindSection(handle, "Section"), "Entry");
    IniSetValue(handle, "section", "entry", "second");
    EXPECT_EQ(IniFindEntry(IniFindSection(handle, "Section"), "ENTRY"), entry);
    EXPECT_STREQ(entry->value, "second");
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
    };
    for (const Step& step : steps) {
        const char* value = step.value != nullptr ? step.value : IniRawValue(handle, "S", "Value") + step.offset;
        IniSetValue(handle, "s", "value", value);
        EXPECT_STREQ(IniRawValue(handle, "S", "Value"), step.expected);
        EXPECT_STREQ(IniRawValue(handle, "S", "Before"), "before");
        EXPECT_STREQ(IniRawValue(handle, "S", "After"), "after");
    }
    EXPECT_EQ(IniEntryCount(handle, "S"), 3);
}

TEST_F(StoreTest, ChainsAndPositionsAgreeBeforeAndAfterASectionOutgrowsAShortScan)
{
    for (int count : {1, 8, 9, 10, 40}) {
        SCOPED_TRACE(count);
        IniHandle handle = IniCreate("growth");
        for (int i = 0; i < count; ++i) {
            IniSetValue(handle, "A Section Name", ("Entry_Name_" + std::to_string(i)).c_str(), "1");
            IniSetValue(handle, "a section name", ("ENTRY_NAME_" + std::to_string(i / 2)).c_str(), "2");
        }
        IniSection* section = IniFindSection(handle, "A SECTION NAME");
        ASSERT_EQ(IniEntryCount(handle, "A Section Name"), count);
        IniEntry* entry = section->entries;
        for (int i = 0; i < count; ++i) {
            std::string name = "Entry_Name_" + std::to_string(i);
            ASSERT_STREQ(entry->name, name.c_str());
            EXPECT_STREQ(IniEntryName(handle, "A Section Name", i), name.c_str());
            EXPECT_EQ(IniFindEntry(section, ("entry_name_" + std::to_string(i)).c_str()), entry);
            EXPECT_STREQ(entry->value, i < (count + 1) / 2 ? "2" : "1");
            EXPECT_EQ(i == 0 ? entry->prev : entry->prev->next, entry);
            entry = entry->next;
        }
        EXPECT_EQ(entry->next, entry);  // the walk ended on the last entry, which links to itself
        IniFree(handle);
    }
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(StoreTest, AReadPastAStoredTextIsCaughtByTheAddressChecker)
{
    IniHandle handle = IniCreate("checked");
    IniSetValue(handle, "Section", "Entry", "value");
    IniSetValue(handle, "Section", "Other", "other");
    const char* value = IniRawValue(handle, "Section", "Entry");
    EXPECT_DEATH(
        {
            volatile char past = value[std::strlen(value) + 1];
            (void)past;
        },
        "AddressSanitizer");
}
#endif

}  // namespace
