// zorbax.cfg as other programs leave it: written by the game while the tool is open, or saved by
// Notepad as "UTF-8 with BOM" or as "Unicode". The player's save keeps all of it.
// A value the tool corrects as a dialog opens is neither the player's nor the file's.
#include "tests/dialogs/harness.h"

#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/midi_devices.h"
#include "dialogs/resource.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SoundVideo = "Music, Sound and Video";
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SavedText = "Configuration saved.";

using OthersFileTest = DialogTest;

INT_PTR RunMain(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_MAIN, MainDialogProc, steps);
}

// The player picks 1024x768 in the Music, Sound and Video dialog and saves.
std::vector<UserStep> PickAResolutionAndSave()
{
    return {
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
        Click(SoundVideo, IDOK),
        Click(Main, IDC_SAVE_CONFIGURATION),
        AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
        Click(Main, IDC_EXIT),
    };
}

// Rewrites zorbax.cfg through a handle of its own, as the game does when it quits.
void GameWrites(const std::string& text)
{
    HANDLE file = CreateFileA(ConfigFileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The game changes one of its entries and adds a section while the tool is open: the save keeps
// both, in the file's order, beside the player's change.
TEST_F(OthersFileTest, TheGamesChangesWhileTheToolIsOpenAreKept)
{
    WriteTextFile(ConfigFileName, "[Screen Setup]\r\nShadows = 1\r\nScreenWidth = 640\r\n\r\n[Multiplayer]\r\nColor = 3\r\n");
    LoadConfig();
    std::vector<UserStep> steps = {Check(Main, [](HWND) {
        GameWrites("[Screen Setup]\r\nShadows = 0\r\nScreenWidth = 640\r\n\r\n[Multiplayer]\r\nColor = 3\r\n\r\n"
                   "[Network]\r\nPort = 2600\r\n");
    })};
    for (const UserStep& step : PickAResolutionAndSave()) steps.push_back(step);
    EXPECT_EQ(RunMain(steps), 0);
    const std::string saved = ReadTextFile(ConfigFileName);
    EXPECT_EQ(saved.rfind("[Screen Setup]\r\nShadows = 0\r\nScreenWidth = 1024\r\nScreenMode = 1\r\nScreenHeight = 768\r\n"
                          "Renderer = 0\r\n\r\n[Multiplayer]\r\nColor = 3\r\n\r\n[Network]\r\nPort = 2600\r\n\r\n[Sound Setup]\r\n",
                          0),
              0u)
        << saved;
}

// zorbax.cfg names a music device past the last one (0 with no device, 5 of three): Music, Sound
// and Video opens on the last device (music off with none), a correction that is neither the
// player's change nor the file's value. The player's save writes the file's device of that moment
// corrected the same way: the correction when the game rewrote the file for its own entries only,
// the game's device when it wrote a valid one, and that corrected again when it is past the last.
TEST_F(OthersFileTest, AMusicDeviceCorrectedOnOpeningIsSavedAsTheFilesDeviceCorrected)
{
    static constexpr const char* deviceNames[] = {"Soft Synth", "Wavetable", "Game Port"};
    static constexpr MidiDeviceList threeDevices = {3, deviceNames};
    static constexpr MidiDeviceList noDevices = {0, nullptr};
    struct Case {
        const char* name;
        const MidiDeviceList* devices;
        const char* filesDevice;    // MusicDevice in zorbax.cfg as the tool starts
        int32_t corrected;          // the device the dialog opens on
        const char* gamesDevice;    // MusicDevice as the game rewrites the file, null: no write
        const char* saved;
    };
    static constexpr Case cases[] = {
        {"no device, no other write", &noDevices, "0", -1, nullptr, "-1"},
        {"no device, the game rewrites its own entries", &noDevices, "0", -1, "0", "-1"},
        {"three devices, the game rewrites its own entries", &threeDevices, "5", 2, "5", "2"},
        {"three devices, the game writes a valid device", &threeDevices, "5", 2, "1", "1"},
        {"three devices, the game writes a device past the last", &threeDevices, "5", 2, "7", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
        Config = ConfigState{};
        SetDefaultBindings();
        Config.AppInstance = GetModuleHandleA(nullptr);
        MidiDeviceOverride = c.devices;
        WriteTextFile(ConfigFileName, std::string("[Screen Setup]\r\nShadows = 1\r\n\r\n[Sound Setup]\r\nMusicDevice = ") +
                                          c.filesDevice + "\r\n");
        LoadConfig();
        EXPECT_EQ(RunMain({
                      Click(Main, IDC_MUSIC_SOUND_VIDEO),
                      Check(SoundVideo, [&c](HWND) {
                          EXPECT_EQ(Config.MusicDevice, c.corrected);
                          EXPECT_EQ(Config.ConfigChanged, 0);
                      }),
                      ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
                      Click(SoundVideo, IDOK),
                      Check(Main, [&c](HWND) {
                          if (c.gamesDevice)
                              GameWrites(std::string("[Screen Setup]\r\nShadows = 0\r\n\r\n[Sound Setup]\r\n"
                                                     "MusicDevice = ") + c.gamesDevice + "\r\n");
                      }),
                      Click(Main, IDC_SAVE_CONFIGURATION),
                      AnswerMessage(SaveCaption, SavedText, IDOK, IDI_ASTERISK),
                      Click(Main, IDC_EXIT),
                  }),
                  0);
        const std::string saved = ReadTextFile(ConfigFileName);
        EXPECT_NE(saved.find(std::string("\r\nMusicDevice = ") + c.saved + "\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\r\nScreenWidth = 1024\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find(c.gamesDevice ? "Shadows = 0\r\n" : "Shadows = 1\r\n"), std::string::npos) << saved;
        EXPECT_EQ(Config.MusicDevice, std::stoi(c.saved));
    }
}

// UTF-16 text with its byte-order mark, little- or big-endian.
std::string Utf16WithMark(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

// A file Notepad saved with a byte-order mark: the tool shows its settings, and the save writes
// it back as plain text in the ANSI code page, every section of the game's kept, no mark and no
// second [Screen Setup].
TEST_F(OthersFileTest, NotepadsFilesWithAMarkAreReadAndSavedAsPlainText)
{
    const std::wstring text = L"[Screen Setup]\r\nShadows = 0\r\nScreenWidth = 800\r\nScreenHeight = 600\r\n\r\n"
                              L"[Multiplayer]\r\nPlayerName = \"\u00c4rger \u0418\"\r\n";
    // A UTF-8 file keeps its bytes; UTF-16 text comes back in the code page (1252 here), where
    // the Cyrillic letter has no place.
    struct Case { const char* what; std::string bytes; const char* name; };
    const Case files[] = {
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF[Screen Setup]\r\nShadows = 0\r\nScreenWidth = 800\r\nScreenHeight = 600\r\n\r\n"
         "[Multiplayer]\r\nPlayerName = \"\xC3\x84rger \xD0\x98\"\r\n",
         "\xC3\x84rger \xD0\x98"},
        {"Unicode", Utf16WithMark(text, false), "\xC4rger ?"},
        {"Unicode big endian", Utf16WithMark(text, true), "\xC4rger ?"},
    };
    for (const Case& file : files) {
        SCOPED_TRACE(file.what);
        if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
        Config = ConfigState{};
        SetDefaultBindings();
        Config.AppInstance = GetModuleHandleA(nullptr);
        WriteTextFile(ConfigFileName, file.bytes);
        LoadConfig();
        std::vector<UserStep> steps = {
            Click(Main, IDC_MUSIC_SOUND_VIDEO),
            Check(SoundVideo, [](HWND dialog) { EXPECT_EQ(SelectedRowText(dialog, IDC_RESOLUTION), "800x600"); }),
            Click(SoundVideo, IDOK),
        };
        for (const UserStep& step : PickAResolutionAndSave()) steps.push_back(step);
        EXPECT_EQ(RunMain(steps), 0);
        const std::string saved = ReadTextFile(ConfigFileName);
        EXPECT_EQ(saved.rfind("[Screen Setup]\r\nShadows = 0\r\nScreenWidth = 1024\r\nScreenHeight = 768\r\n", 0), 0u) << saved;
        EXPECT_NE(saved.find(std::string("\r\n[Multiplayer]\r\nPlayerName = \"").append(file.name).append("\"\r\n")),
                  std::string::npos)
            << saved;
        EXPECT_EQ(saved.find("[Screen Setup]", 1), std::string::npos) << saved;
    }
}

}  // namespace
