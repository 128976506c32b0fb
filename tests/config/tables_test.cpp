// The constant tables, the three lookups and the built-in bindings.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"

namespace {

TEST(FindGameFunction, MatchesWholeNamesWithLetterCaseFolded)
{
    struct Case { const char* name; int32_t row; };
    constexpr Case cases[] = {
        {"Move_Forward", 0}, {"SHOW_CONSOLE", 52}, {"show_console", 52}, {"fire", 5},
        {"Look_Down", -1}, {" Fire", -1}, {"Fire ", -1}, {"Fir", -1}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGameFunction(c.name), c.row) << '"' << c.name << '"';
}

TEST(FindKeyName, GivesTheTablesOwnText)
{
    struct Case { const char* name; const char* text; };
    constexpr Case cases[] = {
        {"kpad6", "Kpad6"}, {"KPad6", "Kpad6"}, {"ESCAPE", "Escape"}, {"`", "`"}, {"\\", "\\"},
        {"Down", ""}, {"Kpad", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FindKeyName(c.name), c.text) << '"' << c.name << '"';
    EXPECT_EQ(FindKeyName("kpad6"), KeyNames[76]);   // the table's pointer, not a copy
}

TEST(FindAnalogAxis, MatchesWithLetterCaseFolded)
{
    EXPECT_EQ(FindAnalogAxis("ANALOG_MOVING"), 2);
    EXPECT_EQ(FindAnalogAxis("analog_strafing"), 1);
    EXPECT_EQ(FindAnalogAxis("analog"), -1);
    EXPECT_EQ(FindAnalogAxis(""), -1);
}

// Typos in the tables would bind keys that no lookup can find again.
TEST(ConfigTables, AreConsistent)
{
    for (int row = 0; row < GameFunctionCount; ++row) {
        EXPECT_STREQ(DefaultKeyTable[row].function, GameFunctionNames[row]) << row;
        EXPECT_STRNE(FindKeyName(DefaultKeyTable[row].primary), "") << row;
        const char* secondary = DefaultKeyTable[row].secondary;
        EXPECT_TRUE(*secondary == '\0' || *FindKeyName(secondary) != '\0') << row;
    }
    for (int row = 0; row < KeyNameCount; ++row) {
        const size_t length = std::string(KeyNames[row]).size();
        EXPECT_TRUE(length >= 1 && length <= 6) << KeyNames[row];
        EXPECT_EQ(FindKeyName(KeyNames[row]), KeyNames[row]) << "folded duplicate of " << KeyNames[row];
    }
    for (int button = 0; button < MouseButtonCount; ++button) {
        EXPECT_TRUE(*DefaultMouseButtons[button] == '\0' || FindGameFunction(DefaultMouseButtons[button]) >= 0);
        EXPECT_TRUE(*DefaultMouseButtonsClicked[button] == '\0' ||
                    FindGameFunction(DefaultMouseButtonsClicked[button]) >= 0);
    }
    for (int row = 1; row < VoiceCountCount; ++row)
        EXPECT_LT(VoiceCounts[row - 1], VoiceCounts[row]);
    for (int row = 1; row < MixRateCount; ++row)
        EXPECT_LT(MixRates[row - 1], MixRates[row]);
    for (int row = 1; row < ScreenResolutionCount; ++row)
        EXPECT_LE(ScreenResolutions[row - 1].width, ScreenResolutions[row].width);
}

TEST(SetDefaultBindings, PutsTheBuiltInBindingsInPlace)
{
    Config = ConfigState{};
    SetDefaultBindings();
    EXPECT_STREQ(Config.KeyAssignments[0].primary, "Up");
    EXPECT_STREQ(Config.KeyAssignments[0].secondary, "Kpad8");
    EXPECT_STREQ(Config.KeyAssignments[3].secondary, "KPad6");   // kept as the table writes it
    EXPECT_STREQ(Config.KeyAssignments[6].secondary, "");
    EXPECT_STREQ(Config.KeyAssignments[49].primary, "`");
    EXPECT_STREQ(Config.MouseButtonAssignments[0].single, "Fire");
    EXPECT_STREQ(Config.MouseButtonAssignments[1].clicked, "Open");
    EXPECT_STREQ(Config.MouseButtonAssignments[4].clicked, "");
    EXPECT_STREQ(Config.MouseButtonAssignments[5].clicked, "");
    EXPECT_EQ(Config.MouseAnalogAxes[0], 0);
    EXPECT_EQ(Config.MouseAnalogAxes[1], 2);
    for (const char* direction : Config.MouseDigitalAxes)
        EXPECT_STREQ(direction, "");
    EXPECT_EQ(Config.ConfigHandle, -1);
    Config = ConfigState{};
}

} // namespace
