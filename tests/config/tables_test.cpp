// The constant tables, the three lookups and the built-in bindings.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"

namespace {

// Look_Down gives -1 because the table's own text is Look_Cown; a leading or trailing space, a
// prefix such as Fir and the empty name also give -1, so only whole names match.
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

// A miss gives the empty string rather than a null pointer: Down is not a row (the table holds
// Cown), and Kpad is only a prefix of Kpad6 and its neighbours.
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
    // A prefix of a name finds no axis, as with the other lookups.
    EXPECT_EQ(FindAnalogAxis("analog"), -1);
    EXPECT_EQ(FindAnalogAxis(""), -1);
}

// The texts the game reads and writes in "zorbax.cfg", one table at a time in table order: a
// changed text would write a name the game does not know.
TEST(ConfigTables, HoldTheFilesVocabulary)
{
    // Joins the first count texts with single spaces, so a changed count, a changed order or an
    // empty text (which would leave two spaces together) each change the string.
    const auto joined = [](const char* const* texts, int count) {
        std::string result;
        for (int row = 0; row < count; ++row) {
            if (row > 0)
                result += ' ';
            result += texts[row];
        }
        return result;
    };
    // These row numbers are what FindGameFunction returns and what DefaultKeyTable follows, so
    // reordering the names shifts the bindings: Fire is row 5 and Show_Console row 52.
    EXPECT_EQ(joined(GameFunctionNames, GameFunctionCount),
              "Move_Forward Move_Backward Turn_Left Turn_Right Strafe Fire Open Run AutoRun Jump Crouch "
              "Look_Up Look_Cown Look_Left Look_Right Strafe_Left Strafe_Right Aim_Up Aim_Cown Weapon_1 "
              "Weapon_2 Weapon_3 Weapon_4 Weapon_5 Weapon_6 Weapon_7 Weapon_8 Weapon_9 Weapon_10 Inventory "
              "Inventory_Left Inventory_Right Holo_Cure Jetpack NightVision MedKit TurnAround SendMessage Map "
              "Shrink_Screen Enlarge_Screen Center_View Holster_Weapon Show_Opponents_Weapon Map_Follow_Mode "
              "See_Coop_View Mouse_Aiming Toggle_Crosshair Steroids Quick_Kick Next_Weapon Previous_Weapon "
              "Show_Console");
    EXPECT_EQ(joined(KeyNames, KeyNameCount),
              "Escape 1 2 3 4 5 6 7 8 9 0 - = BakSpc Tab Q W E R T Y U I O P [ ] Enter LCtrl A S D F G H J K "
              "L ; ' ` LShift \\ Z X C V B N M , . / RShift Kpad* LAlt Space CapLck F1 F2 F3 F4 F5 F6 F7 F8 F9 "
              "F10 NumLck ScrLck Kpad7 Kpad8 Kpad9 Kpad- Kpad4 Kpad5 Kpad6 Kpad+ Kpad1 Kpad2 Kpad3 Kpad0 Kpad. "
              "F11 F12 KpdEnt RCtrl Kpad/ RAlt PrtScn Pause Home Up PgUp Left Right End Cown PgDn Insert Delete");
    EXPECT_EQ(joined(MouseButtonNames, MouseButtonCount), "Left Right Middle Thumb WheelDn WheelUp");
}

// Typos in the tables would bind keys that no lookup can find again.
TEST(ConfigTables, AreConsistent)
{
    // Row by row, the default table must name the same function as GameFunctionNames, with a known
    // primary key and a secondary that is empty or known; the lookup folds case, so a secondary
    // written KPad6 passes.
    for (int row = 0; row < GameFunctionCount; ++row) {
        EXPECT_STREQ(DefaultKeyTable[row].function, GameFunctionNames[row]) << row;
        EXPECT_STRNE(FindKeyName(DefaultKeyTable[row].primary), "") << row;
        const char* secondary = DefaultKeyTable[row].secondary;
        EXPECT_TRUE(*secondary == '\0' || *FindKeyName(secondary) != '\0') << row;
    }
    for (int row = 0; row < KeyNameCount; ++row) {
        const size_t length = std::string(KeyNames[row]).size();
        // The longest names, such as BakSpc and CapLck, have six letters.
        EXPECT_TRUE(length >= 1 && length <= 6) << KeyNames[row];
        // Pointer equality fails for any row whose text also matches another row with case folded,
        // since the lookup cannot return both rows' pointers.
        EXPECT_EQ(FindKeyName(KeyNames[row]), KeyNames[row]) << "folded duplicate of " << KeyNames[row];
    }
    for (int button = 0; button < MouseButtonCount; ++button) {
        EXPECT_TRUE(*DefaultMouseButtons[button] == '\0' || FindGameFunction(DefaultMouseButtons[button]) >= 0);
        EXPECT_TRUE(*DefaultMouseButtonsClicked[button] == '\0' ||
                    FindGameFunction(DefaultMouseButtonsClicked[button]) >= 0);
    }
    // Voice counts and mix rates must rise strictly; resolutions need only not fall in width, so
    // two sizes of equal width may stand side by side.
    for (int row = 1; row < VoiceCountCount; ++row)
        EXPECT_LT(VoiceCounts[row - 1], VoiceCounts[row]);
    for (int row = 1; row < MixRateCount; ++row)
        EXPECT_LT(MixRates[row - 1], MixRates[row]);
    for (int row = 1; row < ScreenResolutionCount; ++row)
        EXPECT_LE(ScreenResolutions[row - 1].width, ScreenResolutions[row].width);
}

TEST(SetDefaultBindings, PutsTheBuiltInBindingsInPlace)
{
    // Starts from a fresh state so the checked values come only from SetDefaultBindings, and
    // resets again at the end for later tests.
    Config = ConfigState{};
    SetDefaultBindings();
    // Row 0 is Move_Forward and row 49 is Quick_Kick in the function table.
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
