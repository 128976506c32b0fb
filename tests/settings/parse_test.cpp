// The text parser: line kinds, names and values, sections and entries, messages with their line
// numbers under every kind of line break, and the end of the text.
#include <memory>
#include <string>

#include "tests/fixtures/settings_test_support.h"

namespace {

// What one parse gave: its result and what it printed.
struct ParseOutcome {
    // What IniParse returned: in these tests 0 for a text with no message, -1 once any line was
    // reported, and 1 for a null text or a negative length.
    int result;
    std::string printed;
};

// Parses text from a block of exactly its length (no zero byte after it), capturing the messages.
ParseOutcome ParseInto(IniHandle handle, const std::string& text)
{
    // The copy has no zero byte after it, so only the length passed tells the parser where the
    // text ends; an empty text gives a block of length zero.
    auto block = std::make_unique<char[]>(text.size());
    text.copy(block.get(), text.size());
    // The parser prints its messages to standard output, so they are caught here and compared as
    // one string.
    testing::internal::CaptureStdout();
    int result = IniParse(handle, block.get(), static_cast<ptrdiff_t>(text.size()));
    return ParseOutcome{result, testing::internal::GetCapturedStdout()};
}

// The text with every "\n" replaced by lineBreak.
std::string WithLineBreaks(const std::string& text, const std::string& lineBreak)
{
    std::string result;
    for (char byte : text) {
        // Every other byte is copied as it is, so the CR LF and lone CR versions keep the same
        // lines and line numbers.
        result += byte == '\n' ? lineBreak : std::string(1, byte);
    }
    return result;
}

using ParseTest = SettingsTest;

// Eleven messages for ten bad lines: the line with a comment before its '=' gets two, one for the
// comment and one for the newline it meets without a value. The last line has no break after it
// and is still reported, and the blanks and tab before ScreenWidth are allowed.
TEST_F(ParseTest, EachMalformedLineIsReportedWithItsNumberUnderEveryLineBreak)
{
    const std::string text =
        "; a comment\n"
        "[Screen Setup]\n"
        "1abc = 2\n"                 // line 3: a digit
        "NoEquals\n"                 // line 4
        "=value\n"                   // line 5
        "Name ; comment = 1\n"       // line 6
        "[Broken\n"                  // line 7
        "\"quoted\" = 1\n"           // line 8
        "_under = 1\n"               // line 9
        "\x01 = 1\n"                 // line 10
        "\xC8 = 1\n"                 // line 11
        "  \tScreenWidth = 640\n"    // line 12
        "$";                         // line 13
    const std::string expected =
        "Illegal character (ASCII 49) on line 3.\n"
        "Unexpected newline on line 4.\n"
        "Illegal character (ASCII 61) on line 5.\n"
        "Unexpected comment on line 6.\n"
        "Unexpected newline on line 6.\n"
        "Unexpected newline on line 7.\n"
        "Illegal character (ASCII 34) on line 8.\n"
        "Illegal character (ASCII 95) on line 9.\n"
        "Illegal character (ASCII 1) on line 10.\n"
        "Illegal character (ASCII 200) on line 11.\n"
        "Illegal character (ASCII 36) on line 13.\n";
    for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(lineBreak)));
        IniHandle handle = IniCreate("messages");
        ParseOutcome outcome = ParseInto(handle, WithLineBreaks(text, lineBreak));
        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(outcome.printed, expected);
        // None of the bad lines stores anything: ScreenWidth is the only entry, and the unclosed
        // header opens no section.
        EXPECT_EQ(IniSectionCount(handle), 1);
        EXPECT_EQ(IniEntryCount(handle, "Screen Setup"), 1);
        EXPECT_STREQ(IniRawValue(handle, "Screen Setup", "ScreenWidth"), "640");
        IniFree(handle);
    }
}

TEST_F(ParseTest, LineFeedThenCarriageReturnCountsAsTwoLines)
{
    EXPECT_EQ(ParseInto(-1, "A=1\n\r1\r\n\n\r2\r\r3\n\n4").printed,
              "Illegal character (ASCII 49) on line 3.\n"
              "Illegal character (ASCII 50) on line 6.\n"
              "Illegal character (ASCII 51) on line 8.\n"
              "Illegal character (ASCII 52) on line 10.\n");
}

TEST_F(ParseTest, ByteOrderMarkIsAnIllegalFirstByteAndCostsTheFirstLine)
{
    IniHandle handle = IniCreate("bom");
    ParseOutcome outcome = ParseInto(handle, "\xEF\xBB\xBF[Screen Setup]\r\nScreenMode = 1\r\n");
    EXPECT_EQ(outcome.printed, "Illegal character (ASCII 239) on line 1.\n");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_STREQ(IniSectionName(handle, 0), "");  // the header on line 1 was ignored
    EXPECT_STREQ(IniRawValue(handle, "", "ScreenMode"), "1");
}

// A header's name keeps the blanks inside its brackets, an entry's name loses the blanks before
// '=', and a value loses blanks and tabs at both ends but keeps quotes and everything after a ';',
// splitting only at the first '='. "[]" names the section with the empty name.
TEST_F(ParseTest, NamesAndValuesAreCutAndTrimmedAsTheLineKindsSay)
{
    IniHandle handle = IniCreate("shapes");
    ParseOutcome outcome = ParseInto(handle,
        "  [ Screen Setup ] ; comment after the header\n"
        "ScreenWidth \t  =  \t 640 \t \n"
        "Fire = \"RCtrl\" ; kept as part of the value\n"
        "Formula = a=b;c\n"
        "Empty =\n"
        "Key 1 [x]_2 = v\n"
        "\tIndented=\"  inner blanks  \"\n"
        "[]\n"
        "Unnamed = yes\n");
    EXPECT_EQ(outcome.printed, "");
    EXPECT_EQ(outcome.result, 0);

    struct Expected {
        const char* section;
        const char* entry;
        const char* value;
    };
    // Entry names may hold blanks, digits, brackets and '_' past their first character, which the
    // messages test shows must not be a digit or '_'.
    const Expected values[] = {
        {" Screen Setup ", "ScreenWidth", "640"},
        {" Screen Setup ", "Fire", "\"RCtrl\" ; kept as part of the value"},
        {" Screen Setup ", "Formula", "a=b;c"},
        {" Screen Setup ", "Empty", ""},
        {" Screen Setup ", "Key 1 [x]_2", "v"},
        {" Screen Setup ", "Indented", "\"  inner blanks  \""},
        {"", "Unnamed", "yes"},
    };
    for (const Expected& e : values) {
        EXPECT_TRUE(IniHasEntry(handle, e.section, e.entry)) << e.entry;
        EXPECT_STREQ(IniRawValue(handle, e.section, e.entry), e.value) << e.entry;
    }
    EXPECT_STREQ(IniEntryName(handle, " Screen Setup ", 0), "ScreenWidth");
}

// A header alone makes no section: Early, before any header, and the first entry under a header
// create one, so Empty Header and Never Filled are absent. Names match without regard to case:
// [CONTROLS] continues Controls, and mixrate replaces MixRate's value while the first spelling
// stays.
TEST_F(ParseTest, SectionsComeIntoBeingWithTheirFirstEntryAndMerge)
{
    IniHandle handle = IniCreate("sections");
    ParseOutcome outcome = ParseInto(handle,
        "Early = 1\n"
        "[Empty Header]\n"
        "[Controls]\n"
        "MixRate = 11025\n"
        "[Screen Setup]\n"
        "ScreenMode = 1\n"
        "[CONTROLS]\n"
        "Fire = F\n"
        "mixrate = 22050\n"
        "[Never Filled]\n");
    EXPECT_EQ(outcome.result, 0);
    ASSERT_EQ(IniSectionCount(handle), 3);
    EXPECT_STREQ(IniSectionName(handle, 0), "");
    EXPECT_STREQ(IniSectionName(handle, 1), "Controls");
    EXPECT_STREQ(IniSectionName(handle, 2), "Screen Setup");
    ASSERT_EQ(IniEntryCount(handle, "Controls"), 2);
    EXPECT_STREQ(IniEntryName(handle, "Controls", 0), "MixRate");
    EXPECT_STREQ(IniEntryName(handle, "Controls", 1), "Fire");
    EXPECT_STREQ(IniRawValue(handle, "Controls", "MixRate"), "22050");
}

// An unclosed header is reported and changes nothing, so the entries after it go to the section
// before it: First to the unnamed one, NumVoices to Sound Setup. The second broken header ends in
// CR LF and still counts as one line.
TEST_F(ParseTest, EntriesAfterABrokenHeaderStayInTheSectionBeforeIt)
{
    IniHandle handle = IniCreate("broken");
    ParseOutcome outcome = ParseInto(handle,
        "Before = 0\n"
        "[Broken at the start\n"
        "First = 1\n"
        "[Sound Setup]\n"
        "FXDevice = 0\n"
        "[Sound Setu\r\n"
        "NumVoices = 8\n");
    EXPECT_EQ(outcome.printed, "Unexpected newline on line 2.\nUnexpected newline on line 6.\n");
    EXPECT_EQ(IniSectionCount(handle), 2);
    EXPECT_STREQ(IniRawValue(handle, "", "First"), "1");
    EXPECT_STREQ(IniRawValue(handle, "Sound Setup", "NumVoices"), "8");
    EXPECT_EQ(IniFindSection(handle, "Broken at the start"), nullptr);
    EXPECT_EQ(IniFindSection(handle, "Sound Setu"), nullptr);
}

// A last line without a break is finished as if one followed: a value is trimmed and kept, even an
// unclosed quote with a backslash, while a name without '=' or an unclosed header is dropped with
// no message, unlike the same lines followed by a newline.
TEST_F(ParseTest, TheLastLineCountsEvenWithoutALineBreak)
{
    struct Case {
        const char* text;
        const char* entry;     // expected last entry, or null when none is stored
        const char* value;
    };
    const Case cases[] = {
        {"[S]\nA = 1\nLast = 42", "Last", "42"},
        {"[S]\nA = 1\nLast = 42 \t", "Last", "42"},
        {"[S]\nA = 1\nLast =", "Last", ""},
        {"[S]\nA = 1\nLast = \"x\\", "Last", "\"x\\"},
        {"[S]\nA = 1\nLast", nullptr, nullptr},
        {"[S]\nA = 1\n[T", nullptr, nullptr},
        {"[S]\nA = 1\n[", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        IniHandle handle = IniCreate("last line");
        ParseOutcome outcome = ParseInto(handle, c.text);
        EXPECT_EQ(outcome.printed, "");
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(IniSectionCount(handle), 1);
        if (c.entry != nullptr) {
            EXPECT_EQ(IniEntryCount(handle, "S"), 2);
            EXPECT_STREQ(IniRawValue(handle, "S", c.entry), c.value);
        } else {
            EXPECT_EQ(IniEntryCount(handle, "S"), 1);
        }
        IniFree(handle);
    }
}

TEST_F(ParseTest, ReadsExactlyLengthBytesIncludingZeroBytes)
{
    IniHandle handle = IniCreate("bytes");
    const char raw[] = "A = 1\n\0B = 2\nC = 3 \0tail\nE \0F = 5\nD = 4";
    // Subtracting one drops only the literal's own final zero, so the three zero bytes inside stay
    // part of the text.
    std::string text(raw, sizeof(raw) - 1);
    ParseOutcome outcome = ParseInto(handle, text.substr(0, text.size() - 2));  // ends right after "D ="
    // Only the zero byte at the start of a line is reported, and B on that line is not stored; the
    // zeros inside C's line and after E bring no message.
    EXPECT_EQ(outcome.printed, "Illegal character (ASCII 0) on line 2.\n");
    EXPECT_FALSE(IniHasEntry(handle, "", "B"));
    // A stored text ends at its first zero byte, and the blanks before it go as at a line end.
    EXPECT_STREQ(IniRawValue(handle, "", "C"), "3");
    // E's name ends at its zero byte; with A and C before it, it is the entry at index 2.
    EXPECT_STREQ(IniEntryName(handle, "", 2), "E");
    EXPECT_STREQ(IniRawValue(handle, "", "D"), "");
    EXPECT_TRUE(IniHasEntry(handle, "", "D"));
}

// A text with a single zero byte, in an entry name or a section name: the name is cut there and
// found by its part before the zero byte, and a set reaches that entry rather than adding one.
TEST_F(ParseTest, ANameCutByTheOnlyZeroByteOfATextIsFoundByItsFirstPart)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        const char* section;
        const char* entry;
        const char* value;
    };
    const Case cases[] = {
        {"Key \0junk = 5\n"s, "", "Key", "5"},
        {"A\0B = 1"s, "", "A", "1"},
        {"[Sec\0tion]\nA = 1\n"s, "Sec", "A", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        IniHandle handle = IniCreate("one zero");
        ParseInto(handle, c.text);
        EXPECT_STREQ(IniRawValue(handle, c.section, c.entry), c.value);
        // The set must find the stored entry by its cut name; one section and one entry afterwards
        // show it added none.
        IniSetValue(handle, c.section, c.entry, "set");
        EXPECT_EQ(IniSectionCount(handle), 1);
        EXPECT_EQ(IniEntryCount(handle, c.section), 1);
        EXPECT_STREQ(IniRawValue(handle, c.section, c.entry), "set");
        IniFree(handle);
    }
}

// A second text parsed into a store adds to what the first gave: its values replace, its new
// names are appended; the first text's names and values stay where they were.
TEST_F(ParseTest, ASecondTextAddsToTheStore)
{
    IniHandle handle = IniCreate("twice");
    ParseInto(handle, "[A]\nx = 1\nw = kept\nEnd = last");
    // The second text's names match the first's without regard to case, so section A, x and End
    // keep their first spellings while taking the new values; y is new and goes after End, and B
    // becomes a second section.
    ParseInto(handle, "[a]\nX = 2\ny = 3\n[B]\nz=4\n[A]\nEND = end");
    ASSERT_EQ(IniSectionCount(handle), 2);
    ASSERT_EQ(IniEntryCount(handle, "A"), 4);
    const char* names[] = {"x", "w", "End", "y"};
    const char* values[] = {"2", "kept", "end", "3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(IniEntryName(handle, "A", i), names[i]);
        EXPECT_STREQ(IniRawValue(handle, "A", names[i]), values[i]);
    }
    EXPECT_STREQ(IniRawValue(handle, "b", "Z"), "4");
}

TEST_F(ParseTest, EmptyMissingAndStorelessParses)
{
    IniHandle handle = IniCreate("edges");
    EXPECT_EQ(ParseInto(handle, "").result, 0);
    EXPECT_EQ(IniSectionCount(handle), 0);
    // A null text or a negative length returns 1 and stores nothing, unlike an empty text, which
    // returns 0.
    EXPECT_EQ(IniParse(handle, nullptr, 5), 1);
    EXPECT_EQ(IniParse(handle, "A = 1\n", -1), 1);
    EXPECT_EQ(IniSectionCount(handle), 0);

    // With no store the text is still scanned and reported.
    ParseOutcome outcome = ParseInto(7, "A = 1\n9\n");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.printed, "Illegal character (ASCII 57) on line 2.\n");
    // Handle 7 still holds no sections after the scan reported its bad line.
    EXPECT_EQ(IniSectionCount(7), 0);
}

}  // namespace
