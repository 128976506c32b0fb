// Typed values: the readers' decoding, bounds and untouched destinations, the integer and truth
// readers, and the writers' raw forms, including texts that need escapes.
#include <cstring>
#include <iterator>
#include <string>

#include "tests/fixtures/settings_test_support.h"

namespace {

// A destination preset with a marker, to see whether a reader touched it.
struct MarkedText {
    // Sixteen bytes, so a reader given sizeof(bytes) may write at most 15 characters and the
    // terminator; every expected text in these tests fits.
    char bytes[16];
};

// A destination filled with '#' and ended, so that any change shows.
MarkedText Marked()
{
    // The marker is 15 '#' bytes and a terminator, so it reads as a C string and every byte can be
    // compared.
    MarkedText text;
    std::memset(text.bytes, '#', sizeof(text.bytes));
    text.bytes[sizeof(text.bytes) - 1] = '\0';
    return text;
}

// True when the destination still holds the marker byte for byte.
bool Untouched(const MarkedText& text)
{
    // The whole array is compared, terminator included, so even a write of a lone '\0' counts as a
    // change.
    MarkedText fresh = Marked();
    return std::memcmp(text.bytes, fresh.bytes, sizeof(text.bytes)) == 0;
}

class ValuesTest : public SettingsTest {
protected:
    // Each test gets its own store named "values"; until SetUp runs, handle is -1.
    void SetUp() override { handle = IniCreate("values"); }

    // Stores raw as the value of entry E of section S.
    void Raw(const char* raw) { IniWriteRaw(handle, "S", "E", raw); }
    // The text that IniReadText gives for entry E.
    std::string ReadText()
    {
        // Starting from the marker means an untouched destination comes back as fifteen '#' rather
        // than "", so the empty-value case proves that the reader wrote an empty text.
        MarkedText dest = Marked();
        IniReadText(handle, "S", "E", dest.bytes, sizeof(dest.bytes));
        return dest.bytes;
    }

    IniHandle handle = -1;
};

TEST_F(ValuesTest, ReadTextDecodesQuotedAndBareValues)
{
    struct Case {
        const char* raw;
        const char* text;
    };
    // Quoted values decode \n, \r and \t, and any other escaped character stands for itself (\q
    // gives q). A bare value ends at the first blank or tab, and text after a closing quote is
    // ignored. An unclosed quote runs to the end, and a lone trailing backslash is dropped.
    const Case cases[] = {
        {"\"Escape\"", "Escape"},
        {"\"Escape\" trailing", "Escape"},
        {"Two words", "Two"},
        {"Tab\tword", "Tab"},
        {"", ""},
        {"\"a\\nb\"", "a\nb"},
        {"\"a\\rb\\tc\"", "a\rb\tc"},
        {"\"\\q\"", "q"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"\"\\\\\"", "\\"},
        {"\"unclosed text", "unclosed text"},
        {"\"ends in \\", "ends in "},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        // Raw overwrites the same entry E each time, so each case reads only its own raw value.
        Raw(c.raw);
        EXPECT_EQ(ReadText(), c.text) << "raw: " << c.raw;
    }
}

TEST_F(ValuesTest, ReadTextPairSplitsTheTwoTextsAndLeavesAnAbsentSecondAlone)
{
    struct Case {
        const char* raw;
        const char* first;
        const char* second;  // null: the second destination stays untouched
    };
    // The second text starts after any blanks or tabs that follow the first and may abut a closing
    // quote ("Up"Down). Later words are ignored. An explicit "" writes an empty second, but no
    // second text at all leaves it alone: in "unclosed "" the second quote closes the first text
    // and the third opens an empty second.
    const Case cases[] = {
        {"\"Escape\" \"Delete\"", "Escape", "Delete"},
        {"\"Escape\" \"\"", "Escape", ""},
        {"\"Escape\"", "Escape", nullptr},
        {"\"Escape\"   ", "Escape", nullptr},
        {"Up Down", "Up", "Down"},
        {"Up \t Down Left", "Up", "Down"},
        {"\"Up\"Down", "Up", "Down"},
        {"Up", "Up", nullptr},
        {"\"unclosed \"\"", "unclosed ", ""},
        {"\"a\\\" b\" c", "a\" b", "c"},
        {"\"trailing \\", "trailing ", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        Raw(c.raw);
        // Both destinations start marked so that an absent second text can be told from an empty
        // one.
        MarkedText first = Marked();
        MarkedText second = Marked();
        IniReadTextPair(handle, "S", "E", first.bytes, sizeof(first.bytes), second.bytes, sizeof(second.bytes));
        EXPECT_STREQ(first.bytes, c.first);
        if (c.second == nullptr) {
            EXPECT_TRUE(Untouched(second));
        } else {
            EXPECT_STREQ(second.bytes, c.second);
        }
    }
}

TEST_F(ValuesTest, ReadersLeaveDestinationsUntouchedWhenTheEntryIsMissing)
{
    Raw("\"present\"");
    // Besides the real store, -1 and 12 are handles that these tests expect to name no store.
    // Section "S" exists but lacks the entry, while "Other" does not exist at all.
    for (IniHandle h : {handle, IniHandle{-1}, IniHandle{12}}) {
        for (const char* section : {"S", "Other"}) {
            MarkedText text = Marked();
            MarkedText first = Marked();
            MarkedText second = Marked();
            // 77 is a sentinel that no reader would produce here, so an unchanged 77 means no
            // write.
            int32_t number = 77;
            int32_t truth = 77;
            IniReadText(h, section, "Missing", text.bytes, sizeof(text.bytes));
            IniReadTextPair(h, section, "Missing", first.bytes, sizeof(first.bytes), second.bytes, sizeof(second.bytes));
            IniReadInt(h, section, "Missing", &number);
            IniReadBool(h, section, "Missing", &truth);
            EXPECT_TRUE(Untouched(text) && Untouched(first) && Untouched(second));
            EXPECT_EQ(number, 77);
            EXPECT_EQ(truth, 77);
        }
    }
}

TEST_F(ValuesTest, ReadersCutLongTextsToTheirDestinationAndEndThem)
{
    Raw("\"abcdefghij\" \"0123456789\"");
    char guard[12];
    std::memset(guard, '#', sizeof(guard));
    // A size of 5 gives four characters and a terminator, and byte 5 keeps its '#', so the reader
    // writes no more than the size it is given.
    IniReadText(handle, "S", "E", guard, 5);
    EXPECT_EQ(std::string(guard, 6), std::string("abcd\0#", 6));

    char first[4];
    char second[12];
    std::memset(second, '#', sizeof(second));
    // Cutting the first text to "abc" does not stop the second from being found, and the second is
    // itself cut to "01" and ended within its 3 bytes.
    IniReadTextPair(handle, "S", "E", first, sizeof(first), second, 3);
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(std::string(second, 4), std::string("01\0#", 4));  // the second text is still found

    char one = '#';
    // With size 1 only the terminator fits, while size 0 writes nothing at all.
    IniReadText(handle, "S", "E", &one, 1);
    EXPECT_EQ(one, '\0');
    char none = '#';
    IniReadText(handle, "S", "E", &none, 0);
    EXPECT_EQ(none, '#');
}

TEST_F(ValuesTest, ReadIntConvertsAndTellsCleanNumbers)
{
    struct Case {
        const char* raw;
        int32_t number;
        int result;
    };
    // Only a lowercase "0x" reads as hex: "0X1F" yields 0 with result 1, like "12abc", whose
    // digits are kept. Text after a blank or tab still counts as clean. Values out of range are
    // clamped, even 0xFFFFFFFF. Unusable text still writes 0 but returns 1.
    const Case cases[] = {
        {"640", 640, 0},
        {"0x1F", 31, 0},
        {"0xb000", 45056, 0},
        {"0X1F", 0, 1},
        {"12abc", 12, 1},
        {"-5", -5, 0},
        {"+7", 7, 0},
        {"  42", 42, 0},
        {"42 trailing", 42, 0},
        {"42\tx", 42, 0},
        {"98765432101", 2147483647, 0},
        {"-98765432101", -2147483647 - 1, 0},
        {"0xFFFFFFFF", 2147483647, 0},
        {"", 0, 1},
        {"abc", 0, 1},
        {"0x", 0, 1},
        {"\"5\"", 0, 1},
    };
    for (const Case& c : cases) {
        Raw(c.raw);
        int32_t number = 77;
        // The number starts at 77, so an expected 0 shows that the reader did write 0.
        EXPECT_EQ(IniReadInt(handle, "S", "E", &number), c.result) << "raw: " << c.raw;
        EXPECT_EQ(number, c.number) << "raw: " << c.raw;
    }
}

TEST_F(ValuesTest, ReadIntResultWithoutTheEntry)
{
    int32_t number = 77;
    // The result is 1 for an empty store and for a handle that names no store. Once the store
    // holds an entry, a missing entry or section gives 0, and the number stays 77 throughout.
    EXPECT_EQ(IniReadInt(handle, "S", "E", &number), 1);    // store with no section
    EXPECT_EQ(IniReadInt(-1, "S", "E", &number), 1);        // handle that names no store
    Raw("1");
    EXPECT_EQ(IniReadInt(handle, "S", "Missing", &number), 0);
    EXPECT_EQ(IniReadInt(handle, "Missing", "E", &number), 0);
    EXPECT_EQ(number, 77);
}

TEST_F(ValuesTest, ReadBoolRecognisesTruthValuesOnly)
{
    struct Case {
        const char* raw;
        int32_t truth;  // 77: untouched
    };
    // "1" and "0" count only alone or before a blank or tab, so "10" and "01" are rejected. "true"
    // and "false" match in any case as a prefix, which accepts "truely" and "fAlSe!". Anything
    // else leaves the destination at 77.
    const Case cases[] = {
        {"1", 1}, {"0", 0}, {"1 yes", 1}, {"0\tno", 0}, {"TRUE", 1}, {"True", 1}, {"truely", 1},
        {"False", 0}, {"fAlSe!", 0}, {"10", 77}, {"01", 77}, {"\"1\"", 77}, {"", 77}, {"tru", 77},
        {"yes", 77},
    };
    for (const Case& c : cases) {
        Raw(c.raw);
        int32_t truth = 77;
        IniReadBool(handle, "S", "E", &truth);
        EXPECT_EQ(truth, c.truth) << "raw: " << c.raw;
    }
}

TEST_F(ValuesTest, WritersStoreTheirRawForms)
{
    struct Case {
        const char* entry;
        const char* raw;
    };
    IniWriteText(handle, "S", "Text", "Escape");
    IniWriteText(handle, "S", "EmptyText", "");
    IniWriteTextPair(handle, "S", "Pair", "Escape", "Delete");
    IniWriteTextPair(handle, "S", "HalfPair", "Escape", "");
    IniWriteInt(handle, "S", "Decimal", 45056, 0);
    IniWriteInt(handle, "S", "Hex", 45056, 1);
    IniWriteInt(handle, "S", "MinusOneHex", -1, 1);
    IniWriteInt(handle, "S", "Negative", -2147483647 - 1, 0);
    IniWriteBool(handle, "S", "Five", 5);
    IniWriteBool(handle, "S", "Zero", 0);
    IniWriteFloat(handle, "S", "Half", 0.5);
    IniWriteFloat(handle, "S", "Million", 1000000.0);
    IniWriteFloat(handle, "S", "Long", 1234567.0);
    IniWriteFloat(handle, "S", "Small", 0.0001);
    // Texts are quoted. Hex uses "0x" with uppercase digits, and -1 appears as its 32-bit pattern.
    // Any nonzero truth is stored as "1". Floats keep six significant digits and switch to an
    // exponent beyond that, as printf's %g gives.
    const Case cases[] = {
        {"Text", "\"Escape\""},
        {"EmptyText", "\"\""},
        {"Pair", "\"Escape\" \"Delete\""},
        {"HalfPair", "\"Escape\" \"\""},
        {"Decimal", "45056"},
        {"Hex", "0xB000"},
        {"MinusOneHex", "0xFFFFFFFF"},
        {"Negative", "-2147483648"},
        {"Five", "1"},
        {"Zero", "0"},
        {"Half", "0.5"},
        {"Million", "1e+06"},
        {"Long", "1.23457e+06"},
        {"Small", "0.0001"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(IniRawValue(handle, "S", c.entry), c.raw) << c.entry;
    }
    int32_t number = 0;
    // A hex write of -1 does not read back as -1: the reader clamps 0xFFFFFFFF to 2147483647 and
    // calls it clean.
    EXPECT_EQ(IniReadInt(handle, "S", "MinusOneHex", &number), 0);
    EXPECT_EQ(number, 2147483647);
}

TEST_F(ValuesTest, WritersDoNothingWithoutAStoreOrText)
{
    // Each call lacks a store (-1, 25) or passes a null text, section or entry. A section count of
    // zero shows that none of them stored anything.
    IniWriteText(-1, "S", "E", "x");
    IniWriteText(handle, "S", "E", nullptr);
    IniWriteTextPair(handle, "S", "E", "x", nullptr);
    IniWriteTextPair(handle, "S", "E", nullptr, "x");
    IniWriteInt(handle, nullptr, "E", 1, 0);
    IniWriteBool(handle, "S", nullptr, 1);
    IniWriteFloat(25, "S", "E", 1.0);
    EXPECT_EQ(IniSectionCount(handle), 0);
}

// Every text reads back as written, alone and as either half of a pair: from the store, and
// from its save loaded into a new store, where line breaks, quotes, outer blanks, ';' and '='
// must not end or split the value.
TEST_F(ValuesTest, EveryTextReadsBackAsWritten)
{
    // These sixteen texts carry escapes, line breaks, blanks, ';', '=' and brackets. Each is
    // written as a single text and as either half of a pair with each other text, which makes five
    // entries per text.
    const char* texts[] = {"\\", "\"", "a\\b", "say \"hi\"", "\\\"", "ends with \\", "line\nbreak\r",
                           "\r\n", "tab\tinside", "two words", "", "n\\n", "  outer blanks  ",
                           "; not a comment", "a=b", "[not a section]"};
    const char* others[] = {"\\", "Enter"};
    // Entry names look like "First3_1": the kind, the row in texts, then the index into others.
    const auto name = [](const char* kind, size_t row, size_t other) {
        return kind + std::to_string(row) + "_" + std::to_string(other);
    };
    for (size_t row = 0; row < std::size(texts); ++row) {
        IniWriteText(handle, "S", name("Single", row, 0).c_str(), texts[row]);
        for (size_t other = 0; other < std::size(others); ++other) {
            IniWriteTextPair(handle, "S", name("First", row, other).c_str(), texts[row], others[other]);
            IniWriteTextPair(handle, "S", name("Second", row, other).c_str(), others[other], texts[row]);
        }
    }
    const std::string path = ScratchPath("texts.ini");
    // The save must succeed before the loaded store is read; a failed load would show up as failed
    // reads.
    ASSERT_EQ(IniSave(handle, path.c_str()), 0);
    const IniHandle loaded = IniLoad(path.c_str());

    for (IniHandle store : {handle, loaded}) {
        for (size_t row = 0; row < std::size(texts); ++row) {
            const char* text = texts[row];
            SCOPED_TRACE(testing::Message() << (store == handle ? "store: " : "saved and loaded: ")
                                            << testing::PrintToString(std::string(text)));
            // Only the first byte is '#', so a reader that wrote nothing leaves "#" and fails the
            // comparison, even for the empty text.
            char single[32] = "#";
            IniReadText(store, "S", name("Single", row, 0).c_str(), single, sizeof(single));
            EXPECT_STREQ(single, text);
            for (size_t other = 0; other < std::size(others); ++other) {
                char first[32] = "#";
                char second[32] = "#";
                IniReadTextPair(store, "S", name("First", row, other).c_str(), first, sizeof(first), second,
                                sizeof(second));
                EXPECT_STREQ(first, text);
                EXPECT_STREQ(second, others[other]);
                IniReadTextPair(store, "S", name("Second", row, other).c_str(), first, sizeof(first), second,
                                sizeof(second));
                EXPECT_STREQ(first, others[other]);
                EXPECT_STREQ(second, text);
            }
        }
    }
    // texts[11] is n, a backslash and n; the stored form doubles the backslash so that loading
    // cannot mistake it for a newline escape.
    EXPECT_STREQ(IniRawValue(handle, "S", name("Single", 11, 0).c_str()), "\"n\\\\n\"");   // texts[11]
}

}  // namespace
