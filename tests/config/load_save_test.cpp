// Loading "zorbax.cfg" into the configuration state and saving it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config.h"
#include "files/file_fault.h"
#include "tests/config/test_folder.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"

namespace {

// The first-save file without the game's extras: what a save writes after loading an empty file.
std::string WithoutFirstSaveExtras(const std::string& text)
{
    static constexpr const char* extras[] = {
        "Shadows", "Detail", "Tilt", "Messages", "FXVolume", "MusicVolume", "SoundToggle",
        "VoiceToggle", "AmbienceToggle", "MusicToggle", "MouseSensitivity",
    };
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start) + 1;
        const std::string line = text.substr(start, end - start);
        bool isExtra = false;
        for (const char* extra : extras)
            isExtra = isExtra || line.rfind(std::string(extra) + " = ", 0) == 0;
        if (!isExtra)
            result += line;
        start = end;
    }
    return result;
}

// Loads the given file text into a fresh state.
void LoadText(std::string_view text)
{
    WriteTestFile(ConfigFileName, text);
    LoadConfig();
}

using ConfigFile = ConfigFileTest;

TEST_F(ConfigFile, FirstSaveWithoutAFileWritesTheBuiltInFile)
{
    LoadConfig();
    EXPECT_EQ(Config.ConfigHandle, -1);
    EXPECT_FALSE(std::filesystem::exists(ConfigFileName));

    EXPECT_EQ(SaveConfig(), 0);
    EXPECT_EQ(ReadTestFile(ConfigFileName), WithPlatformLineEnds(ReadFixture("first_save.cfg")));
}

TEST_F(ConfigFile, SecondSaveReplacesValuesOnlyAndAddsNoExtras)
{
    ASSERT_EQ(SaveConfig(), 0);
    const IniHandle firstStore = Config.ConfigHandle;
    Config.ScreenWidth = 800;
    ASSERT_EQ(SaveConfig(), 0);

    std::string expected = ReadFixture("first_save.cfg");
    expected.replace(expected.find("ScreenWidth = 640"), 17, "ScreenWidth = 800");
    EXPECT_EQ(Config.ConfigHandle, firstStore);
    EXPECT_EQ(ReadTestFile(ConfigFileName), WithPlatformLineEnds(expected));
}

TEST_F(ConfigFile, EmptyFileCountsAsLoaded)
{
    LoadText("");
    EXPECT_GE(Config.ConfigHandle, 0);
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(ReadTestFile(ConfigFileName),
              WithPlatformLineEnds(WithoutFirstSaveExtras(ReadFixture("first_save.cfg"))));
}

// Each number entry read on its own, with its default and range rule. The setting is spoiled
// before every load, so each result comes from the load and not from an earlier case.
TEST_F(ConfigFile, NumbersTakeTheirDefaultsAndRules)
{
    using Setting = int32_t& (*)(ConfigState&);
    struct Case { const char* file; Setting setting; int32_t expected; };
    const Setting screenMode = [](ConfigState& c) -> int32_t& { return c.ScreenMode; };
    const Setting screenWidth = [](ConfigState& c) -> int32_t& { return c.ScreenWidth; };
    const Setting renderer = [](ConfigState& c) -> int32_t& { return c.Renderer; };
    const Setting fxDevice = [](ConfigState& c) -> int32_t& { return c.FXDevice; };
    const Setting musicDevice = [](ConfigState& c) -> int32_t& { return c.MusicDevice; };
    const Setting numVoices = [](ConfigState& c) -> int32_t& { return c.NumVoices; };
    const Setting numBits = [](ConfigState& c) -> int32_t& { return c.NumBits; };
    const Setting numChannels = [](ConfigState& c) -> int32_t& { return c.NumChannels; };
    const Setting mixRate = [](ConfigState& c) -> int32_t& { return c.MixRate; };
    const Setting controllerType = [](ConfigState& c) -> int32_t& { return c.ControllerType; };
    const Setting mouseAiming = [](ConfigState& c) -> int32_t& { return c.MouseAiming; };
    const Setting scaleX = [](ConfigState& c) -> int32_t& { return c.MouseAnalogScale[0]; };
    const Setting scaleY = [](ConfigState& c) -> int32_t& { return c.MouseAnalogScale[1]; };
    const Case cases[] = {
        {"[Screen Setup]\nScreenMode = 5\n", screenMode, 1},
        {"[Screen Setup]\nScreenMode = -3\n", screenMode, 0},
        {"[Screen Setup]\nScreenMode = 0\n", screenMode, 0},
        {"[Screen Setup]\nDetail = 0\n", screenMode, 1},
        {"[Screen Setup]\nScreenWidth = -1\n", screenWidth, -1},
        {"[Screen Setup]\nDetail = 0\n", screenWidth, 640},
        {"[Screen Setup]\nRenderer = 1\n", renderer, 1},
        {"[Screen Setup]\nRenderer = 3\n", renderer, 3},
        {"[Screen Setup]\nRenderer = 4\n", renderer, 0},
        {"[Screen Setup]\nRenderer = -1\n", renderer, 0},
        {"[Sound Setup]\nFXDevice = -5\n", fxDevice, -1},
        {"[Sound Setup]\nFXDevice = 3\n", fxDevice, 3},
        {"[Sound Setup]\nMusicDevice = -2\n", musicDevice, -1},
        {"[Sound Setup]\nMusicDevice = 2\n", musicDevice, 2},
        {"[Sound Setup]\nNumVoices = 100\n", numVoices, 100},
        {"[Sound Setup]\nNumBits = 12\n", numBits, 8},
        {"[Sound Setup]\nNumBits = 16\n", numBits, 16},
        {"[Sound Setup]\nNumChannels = 0\n", numChannels, 1},
        {"[Sound Setup]\nNumChannels = 7\n", numChannels, 2},
        {"[Sound Setup]\nNumChannels = 1\n", numChannels, 1},
        {"[Sound Setup]\nMixRate = 44100\n", mixRate, 44100},
        {"[Sound Setup]\nFXVolume = 9\n", mixRate, 22050},
        {"[Controls]\nControllerType = 7\n", controllerType, 7},
        {"[Controls]\nControllerType = -2\n", controllerType, 0},
        {"[Controls]\nMouseAiming = 5\n", mouseAiming, 1},
        {"[Controls]\nMouseAiming = -1\n", mouseAiming, 0},
        {"[Controls]\nMouseAnalogScale0 = 262145\n", scaleX, 262144},
        {"[Controls]\nMouseAnalogScale0 = -262145\n", scaleX, -262144},
        {"[Controls]\nMouseAnalogScale1 = 0x10000\n", scaleY, 65536},
        {"[Controls]\nMouseAnalogScale1 = 0x20\n", scaleY, 32},
        {"[Controls]\nMouseSensitivity = 1\n", scaleY, 65536},
    };
    for (const Case& c : cases) {
        c.setting(Config) = 999999;
        LoadText(c.file);
        EXPECT_EQ(c.setting(Config), c.expected) << c.file;
        IniFree(Config.ConfigHandle);
        Config.ConfigHandle = -1;
    }
}

TEST_F(ConfigFile, HexadecimalNumberIsWrittenBackInDecimal)
{
    LoadText("[Controls]\nMouseAnalogScale1 = 0x10000\n");
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_NE(ReadTestFile(ConfigFileName).find(WithPlatformLineEnds("\nMouseAnalogScale1 = 65536\n")),
              std::string::npos);
}

// The game's own entries and sections, comments aside, come back in their places; the tool's
// entries replace values in place, missing ones are appended to their section, and the missing
// section after the last one.
TEST_F(ConfigFile, SaveKeepsTheGamesFileInPlace)
{
    LoadText(ReadFixture("game_file.cfg"));
    ASSERT_GE(Config.ConfigHandle, 0);

    EXPECT_EQ(Config.ScreenMode, 0);
    EXPECT_EQ(Config.KeyAssignments[0].primary, FindKeyName("Up"));          // move_forward
    EXPECT_STREQ(Config.KeyAssignments[0].secondary, "");                    // no such key
    EXPECT_EQ(Config.KeyAssignments[3].secondary, FindKeyName("Kpad6"));     // "KPad6" read
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "F");                     // single text
    EXPECT_STREQ(Config.KeyAssignments[5].secondary, "");
    EXPECT_STREQ(Config.KeyAssignments[52].primary, "NumLck");               // "F1" ignored
    EXPECT_STREQ(Config.KeyAssignments[52].secondary, "");
    EXPECT_STREQ(Config.KeyAssignments[9].secondary, "/");                   // no entry: built-in
    EXPECT_EQ(Config.MouseButtonAssignments[0].single, GameFunctionNames[9]);  // "jump"
    EXPECT_STREQ(Config.MouseButtonAssignments[2].single, "Move_Forward");   // no entry: built-in
    EXPECT_STREQ(Config.MouseButtonAssignments[3].single, "");               // empty text clears
    EXPECT_STREQ(Config.MouseButtonAssignments[4].clicked, "");              // never read
    EXPECT_STREQ(Config.MouseButtonAssignments[5].clicked, "");
    EXPECT_EQ(Config.MouseAnalogAxes[0], 0);
    EXPECT_EQ(Config.MouseAnalogAxes[1], -1);
    EXPECT_EQ(Config.ConfigChanged, 0);

    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(ReadTestFile(ConfigFileName), WithPlatformLineEnds(ReadFixture("game_file_saved.cfg")));
}

TEST_F(ConfigFile, MouseNamesBindTheTablesText)
{
    LoadText("[Controls]\nMouseDigitalAxes0_1 = \"FIRE\"\nMouseDigitalAxes1_0 = \"Nothing\"\n"
             "MouseButtonClicked1 = \"\"\nMouseAnalogAxes0 = \"Analog_Strafing\"\n");
    EXPECT_EQ(Config.MouseDigitalAxes[1], GameFunctionNames[5]);
    EXPECT_STREQ(Config.MouseDigitalAxes[2], "");
    EXPECT_STREQ(Config.MouseButtonAssignments[1].clicked, "");
    EXPECT_EQ(Config.MouseAnalogAxes[0], 1);
}

// The backslash key and the grave accent survive a save and a load in every slot form.
TEST_F(ConfigFile, SpecialKeyNamesSurviveASaveAndALoad)
{
    Config.KeyAssignments[5] = {FindKeyName("\\"), FindKeyName("\\")};
    Config.KeyAssignments[6] = {FindKeyName("`"), FindKeyName("\\")};
    Config.KeyAssignments[52].primary = FindKeyName("\\");
    ASSERT_EQ(SaveConfig(), 0);
    IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    SetDefaultBindings();

    LoadConfig();
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "\\");
    EXPECT_STREQ(Config.KeyAssignments[5].secondary, "\\");
    EXPECT_STREQ(Config.KeyAssignments[6].primary, "`");
    EXPECT_STREQ(Config.KeyAssignments[6].secondary, "\\");
    EXPECT_STREQ(Config.KeyAssignments[52].primary, "\\");
}

// Values longer than the 64-byte buffers are cut, never written past them (AddressSanitizer
// checks the native build), and such texts name nothing.
TEST_F(ConfigFile, LongTextValuesAreCutSafely)
{
    const std::string longText(300, 'F');
    LoadText("[Controls]\nMouseButton0 = \"" + longText + "\"\nMouseAnalogAxes0 = " + longText +
             "\n[KeyDefinitions]\nFire = \"" + longText + "\" \"" + longText + "\"\nShow_Console = " +
             longText + "\n");
    EXPECT_STREQ(Config.MouseButtonAssignments[0].single, "");
    EXPECT_EQ(Config.MouseAnalogAxes[0], -1);
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "");
    EXPECT_STREQ(Config.KeyAssignments[5].secondary, "");
    EXPECT_STREQ(Config.KeyAssignments[52].primary, "");
}

// In the process that is about to end: shows the message on standard error, where the death
// test looks for it, and removes that process's own test folder.
void ReportOnStandardError(const char* message)
{
    std::fprintf(stderr, "%s", message);
    RemoveCurrentTestFolder();
}

// A "zorbax.cfg" that is there but cannot be opened as a file ends the run at the load, so
// the save that would replace it with the defaults never happens. The child process runs the
// test again from the start, in a test folder of its own.
TEST_F(ConfigFile, UnreadableExistingFileEndsTheRunAndIsKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directory(ConfigFileName);
    std::filesystem::create_directory(std::string(ConfigFileName) + "/game");
    EXPECT_EXIT(
        {
            FatalErrorReporter = ReportOnStandardError;
            LoadConfig();
            SaveConfig();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Failed opening zorbax.cfg for reading");
    EXPECT_TRUE(std::filesystem::is_directory(std::string(ConfigFileName) + "/game"));
}

} // namespace

namespace {

// Another program's save of zorbax.cfg while the tool is open (the game, an editor, a second
// copy of the tool): loads the file, sets one raw value, saves.
void AnotherProgramSets(const char* section, const char* entry, const char* value)
{
    const IniHandle other = IniLoad(ConfigFileName);
    IniWriteRaw(other, section, entry, value);
    ASSERT_EQ(IniSave(other, ConfigFileName), 0);
    IniFree(other);
}

// Two programs save in turn: the tool's save keeps the other's change to an entry the tool does
// not own, and its new section, in the file's order, beside the tool's own change. Of the tool's
// own entries, one that the player left alone takes the other program's value, and one that the
// player changed keeps the player's, also when both changed it (a function's two keys); the state
// shows what the file now holds.
TEST_F(ConfigFile, ASaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    LoadText("[Screen Setup]\nShadows = 0\nScreenWidth = 800\n\n[Multiplayer]\nColor = 3\n");
    AnotherProgramSets("Multiplayer", "Color", "5");
    AnotherProgramSets("Screen Setup", "ScreenWidth", "1280");
    AnotherProgramSets("Screen Setup", "ScreenHeight", "1024");
    AnotherProgramSets("Network", "Port", "2600");
    AnotherProgramSets("KeyDefinitions", "Fire", "\"G\" \"\"");
    AnotherProgramSets("Controls", "MouseButton1", "\"Jump\"");
    AnotherProgramSets("KeyDefinitions", "Jump", "\"J\" \"K\"");
    Config.ScreenHeight = 768;
    Config.MouseButtonAssignments[1].single = "Open";
    const int32_t jump = FindGameFunction("Jump");
    Config.KeyAssignments[jump] = KeyAssignment{FindKeyName("H"), FindKeyName("")};
    ASSERT_EQ(SaveConfig(), 0);
    const std::string saved = ReadTestFile(ConfigFileName);
    EXPECT_EQ(saved.rfind(WithPlatformLineEnds("[Screen Setup]\nShadows = 0\nScreenWidth = 1280\n"
                                               "ScreenHeight = 768\nScreenMode = 1\nRenderer = 0\n\n"
                                               "[Multiplayer]\nColor = 5\n\n[Network]\nPort = 2600\n\n[KeyDefinitions]\n"),
                          0),
              0u)
        << saved;
    EXPECT_EQ(Config.ScreenWidth, 1280);
    EXPECT_EQ(Config.ScreenHeight, 768);
    EXPECT_STREQ(Config.KeyAssignments[5].primary, "G");
    EXPECT_STREQ(Config.KeyAssignments[5].secondary, "");
    EXPECT_STREQ(Config.MouseButtonAssignments[1].single, "Open");
    EXPECT_NE(saved.find(WithPlatformLineEnds("Fire = \"G\" \"\"\n")), std::string::npos) << saved;
    EXPECT_STREQ(Config.KeyAssignments[jump].primary, "H") << "the player's keys of a function gave way";
    EXPECT_STREQ(Config.KeyAssignments[jump].secondary, "");
    EXPECT_NE(saved.find(WithPlatformLineEnds("Jump = \"H\" \"\"\n")), std::string::npos) << saved;

    // Its own save is no change: the next save keeps the store as it is.
    const IniHandle store = Config.ConfigHandle;
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(Config.ConfigHandle, store);
    EXPECT_EQ(ReadTestFile(ConfigFileName), saved);

    // The player's change, once saved, is what the file holds: another program's later change of
    // that entry is taken in by the next save.
    AnotherProgramSets("Screen Setup", "ScreenHeight", "600");
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(Config.ScreenHeight, 600);
    EXPECT_NE(ReadTestFile(ConfigFileName).find(WithPlatformLineEnds("ScreenHeight = 600\n")), std::string::npos);
}

// A zorbax.cfg that is a link to a file not there yet (a linked folder not filled yet) is no
// file, as the game's own write through it would find: the tool starts with the defaults, and its
// first save makes the file where the link points, the link staying a link.
TEST_F(ConfigFile, ALinkToNowhereStartsWithTheDefaultsAndTheSaveMakesItsFile)
{
    std::filesystem::create_directory("linked");
    ASSERT_TRUE(MakeNotedLink(std::filesystem::path("linked") / "zorbax.cfg", ConfigFileName));
    LoadConfig();
    EXPECT_EQ(Config.ConfigHandle, -1);
    EXPECT_EQ(Config.ScreenWidth, 640);
    Config.ScreenWidth = 1024;
    ASSERT_EQ(SaveConfig(), 0) << IniSaveError();
    EXPECT_TRUE(IsSymbolicLink(ConfigFileName));
    EXPECT_NE(ReadTestFile("linked/zorbax.cfg").find(WithPlatformLineEnds("ScreenWidth = 1024\n")), std::string::npos);
}

// A correction that a dialog makes as it opens (a music device past the last one, here 5 of 3
// devices) is neither the player's change nor the file's value: a save writes the file's value of
// its moment, corrected by the same rule. So the correction stays through another program's write
// of other entries, another program's valid device wins, and its device past the last is corrected
// again; a second opening with fewer devices corrects the same file's value further. A value the
// player set (device 4 of a list since grown shorter, or a device chosen after the correction)
// stays the player's. Once saved, the correction is forgotten: the file holds it.
TEST_F(ConfigFile, ACorrectionOnOpeningIsTheFilesValueUnlessThePlayerSetIt)
{
    constexpr int32_t None = -2;
    struct Others { const char* section; const char* entry; const char* value; };
    struct Case {
        const char* name;
        int32_t player;          // the setting as the dialog opens; 5 is the file's
        int32_t lasts[2];        // the last device at each opening that corrects it, None for none
        int32_t chosen;          // the player's choice after the correction, None for none
        Others others;           // another program's write meanwhile, a null section for none
        int32_t saved;
    };
    constexpr Others untouched = {nullptr, nullptr, nullptr};
    constexpr Others otherEntry = {"Screen Setup", "Shadows", "0"};
    constexpr auto device = [](const char* value) { return Others{"Sound Setup", "MusicDevice", value}; };
    constexpr Case cases[] = {
        {"left alone, no other write", 5, {2, None}, None, untouched, 2},
        {"left alone, another program writes other entries", 5, {2, None}, None, otherEntry, 2},
        {"left alone, another program's valid device", 5, {2, None}, None, device("1"), 1},
        {"left alone, another program's device past the last", 5, {2, None}, None, device("7"), 2},
        {"corrected again, another program turns music off", 5, {2, 0}, None, device("-1"), -1},
        {"corrected again, another program writes other entries", 5, {2, 0}, None, otherEntry, 0},
        {"set by the player", 4, {2, None}, None, device("1"), 2},
        {"chosen by the player after the correction", 5, {2, None}, 0, device("1"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
        Config = ConfigState{};
        SetDefaultBindings();
        LoadText("[Screen Setup]\nShadows = 1\n\n[Sound Setup]\nMusicDevice = 5\n");
        Config.MusicDevice = c.player;
        for (int32_t last : c.lasts)
            if (last != None) CorrectFileSetting(&ConfigState::MusicDevice, last);
        if (c.chosen != None) Config.MusicDevice = c.chosen;
        if (c.others.section) AnotherProgramSets(c.others.section, c.others.entry, c.others.value);
        ASSERT_EQ(SaveConfig(), 0);
        EXPECT_EQ(Config.MusicDevice, c.saved);
        const std::string line = "MusicDevice = " + std::to_string(c.saved) + "\n";
        EXPECT_NE(ReadTestFile(ConfigFileName).find(WithPlatformLineEnds(line)), std::string::npos);

        AnotherProgramSets("Sound Setup", "MusicDevice", "9");
        ASSERT_EQ(SaveConfig(), 0);
        EXPECT_EQ(Config.MusicDevice, 9) << "a correction outlived the save that wrote it";
    }
}

// A file that is gone by the save is written anew from what the tool holds; one that another
// program made after a start without a file is taken in, without the first save's extras.
TEST_F(ConfigFile, ASaveTakesTheFileAsItIsWhenItBegins)
{
    LoadText("[Multiplayer]\nColor = 3\n");
    std::filesystem::remove(ConfigFileName);
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_NE(ReadTestFile(ConfigFileName).find(WithPlatformLineEnds("[Multiplayer]\nColor = 3\n")), std::string::npos);

    IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    SetDefaultBindings();
    std::filesystem::remove(ConfigFileName);
    LoadConfig();
    WriteTestFile(ConfigFileName, "[Multiplayer]\nColor = 4\n");
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(ReadTestFile(ConfigFileName),
              WithPlatformLineEnds("[Multiplayer]\nColor = 4\n\n" + WithoutFirstSaveExtras(ReadFixture("first_save.cfg"))));
}

// The game's write of zorbax.cfg, landing while a save of the tool is under way: each one moves
// ScreenWidth and the game's own Color on by one from 1280 and 5.
int GameWrites = 0;
void TheGameWritesItsFile()
{
    const std::string width = std::to_string(1280 + GameWrites);
    const std::string color = std::to_string(5 + GameWrites);
    ++GameWrites;
    WriteTestFile(ConfigFileName, "[Screen Setup]\nScreenWidth = " + width + "\n\n[Multiplayer]\nColor = " + color +
                                      "\n\n[Network]\nPort = 2600\n");
}

// Writes of the game's that land while the tool's save is under way are never replaced: the
// save finds each before its rename, takes it in and is done anew, with the player's change
// beside the game's last. A file that changes at every try counts as in use, and stays as the
// game left it.
TEST_F(ConfigFile, AWriteThatLandsDuringTheSaveIsTakenIn)
{
    LoadText("[Screen Setup]\nScreenWidth = 800\n\n[Multiplayer]\nColor = 3\n");
    Config.MixRate = 44100;
    GameWrites = 0;
    ArmFileFault(FileFault{FileStep::Write, 0, 0, 2, TheGameWritesItsFile});
    ASSERT_EQ(SaveConfig(), 0);
    ClearFileFaults();
    const std::string saved = ReadTestFile(ConfigFileName);
    for (const char* line : {"ScreenWidth = 1281\n", "Color = 6\n", "[Network]\nPort = 2600\n", "MixRate = 44100\n"})
        EXPECT_NE(saved.find(WithPlatformLineEnds(line)), std::string::npos) << line << saved;
    EXPECT_EQ(Config.ScreenWidth, 1281);

    Config.MixRate = 11025;
    ArmFileFault(FileFault{FileStep::Write, 0, 0, 1000, TheGameWritesItsFile});
    EXPECT_EQ(SaveConfig(), -1);
    ClearFileFaults();
    EXPECT_NE(IniSaveError(), 0);
    const std::string lastWidth = "ScreenWidth = " + std::to_string(1280 + GameWrites - 1) + "\n";
    EXPECT_NE(ReadTestFile(ConfigFileName).find(lastWidth), std::string::npos) << "the game's last write";
    EXPECT_EQ(ReadTestFile(ConfigFileName).find("MixRate"), std::string::npos);
}

} // namespace
