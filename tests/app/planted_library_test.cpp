// A winmm.dll planted beside setup.exe and in the folder it runs in is never loaded, through a
// whole run: start-up, the Music, Sound and Video dialog with its device list, a save, and
// "Save and Run Zorbax" with the stand-in game. setup.exe runs as its own process and the test
// acts in its dialogs as a player would. setup.exe's start-up also keeps a library that is
// loaded by its bare name later on to the system folder.
//
// Wine must prefer a library found on disk to its own, as Windows always does: run under
// cmake/wine-run.sh with ZORBAX_WINE_DLL_OVERRIDES=winmm=n,b (Wine reads its overrides from the
// environment it was started in, so a Windows program cannot set them for its children). The
// first test fails when it is not so. Run with --setup=PATH to check another build of setup.exe
// (a signed release, say) instead of the one built beside this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "dialogs/resource.h"
#include "tests/app/other_process.h"

namespace {

std::string SetupProgram = ZORBAX_SETUP_PROGRAM;

constexpr const char* MarkFile = "winmm-loaded.txt";
constexpr const char* GameRecord = "zorbax-started.txt";
constexpr DWORD WaitMs = 15000;

// A downloads folder holding setup.exe and a planted winmm.dll, and a game folder holding the
// stand-in game and another planted winmm.dll, the current folder of the runs.
class PlantedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("zorbax-planted-" + std::to_string(GetCurrentProcessId()));
        downloads = root / "downloads";
        game = root / "game";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(downloads);
        std::filesystem::create_directories(game);
        Copy(SetupProgram, downloads / "setup.exe");
        Copy(ZORBAX_WINMM_IMPORTER, downloads / "importer.exe");
        Copy(ZORBAX_PLANTED_WINMM, downloads / "winmm.dll");
        Copy(ZORBAX_PLANTED_WINMM, game / "winmm.dll");
        Copy(ZORBAX_STAND_IN_GAME, game / "zorbax.exe");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void Copy(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << from << " to " << to;
    }

    // Starts program in the game folder with those arguments; its handles, or null ones and a
    // failure with the system's reason when it did not start.
    PROCESS_INFORMATION Start(const std::filesystem::path& program, const std::wstring& arguments = L"") const
    {
        std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            game.c_str(), &startup, &process)) {
            const DWORD error = GetLastError();
            ADD_FAILURE() << program.filename().string() << " did not start: " << ErrorReason(error);
            return PROCESS_INFORMATION{};
        }
        return process;
    }

    // The processes that loaded a planted library in that folder, one program path a line.
    static std::string MarksIn(const std::filesystem::path& folder)
    {
        std::ifstream file(folder / MarkFile, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path root, downloads, game;
};

// The process's window with that caption once it is the one the player can act in; null after WaitMs.
HWND WaitForWindow(const PROCESS_INFORMATION& process, const char* caption)
{
    return WaitForProcessWindow(process.dwProcessId, caption, WaitMs);
}

// Clicks a button of another process's dialog, as the player's click reaches it.
void ClickButton(HWND dialog, int button)
{
    PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

// The control: a program that imports winmm.dll the plain way loads the one beside it, so the
// planted libraries and Wine's setting do what the test below relies on.
TEST_F(PlantedLibraryTest, AProgramImportingTheLibraryLoadsThePlantedOne)
{
    const PROCESS_INFORMATION importer = Start(downloads / "importer.exe");
    ASSERT_NE(importer.hProcess, nullptr);
    EXPECT_EQ(WaitForExit(importer, WaitMs), 0u);
    EXPECT_NE(MarksIn(downloads).find("importer.exe"), std::string::npos)
        << "the planted library was not loaded; is ZORBAX_WINE_DLL_OVERRIDES=winmm=n,b set?";
}

// Libraries that the system's own libraries load by name later in a run come from the system
// folder: setup.exe's start-up, with a probe in place of the tool's run, loads winmm.dll by its
// bare name and gets the system's, neither planted one.
TEST_F(PlantedLibraryTest, ALibraryLoadedByNameAfterStartUpComesFromTheSystemFolder)
{
    Copy(ZORBAX_STARTUP_PROBE, downloads / "probe.exe");
    const PROCESS_INFORMATION probe = Start(downloads / "probe.exe", L"library winmm.dll");
    ASSERT_NE(probe.hProcess, nullptr) << "the probe did not start";
    EXPECT_EQ(WaitForExit(probe, WaitMs), 0u) << "1: loaded from another folder, 2: not loaded";
    EXPECT_EQ(MarksIn(downloads), "") << "loaded from the program's folder";
    EXPECT_EQ(MarksIn(game), "") << "loaded from the current folder";
}

TEST_F(PlantedLibraryTest, SetupNeverLoadsAPlantedMultimediaLibrary)
{
    const PROCESS_INFORMATION setup = Start(downloads / "setup.exe");
    ASSERT_NE(setup.hProcess, nullptr) << "setup.exe did not start";

    const HWND main = WaitForWindow(setup, "Zorbax Configuration");
    EXPECT_NE(main, nullptr) << "the main dialog never showed";
    if (main != nullptr) {
        ClickButton(main, IDC_MUSIC_SOUND_VIDEO);
        const HWND soundVideo = WaitForWindow(setup, "Music, Sound and Video");
        EXPECT_NE(soundVideo, nullptr) << "Music, Sound and Video never showed";
        if (soundVideo != nullptr) {
            // The music list is filled from the system's devices as the dialog opens.
            EXPECT_NE(SendDlgItemMessageA(soundVideo, IDC_MUSIC_DEVICE, CB_GETCOUNT, 0, 0), CB_ERR);
            ClickButton(soundVideo, IDOK);
        }
        EXPECT_NE(WaitForWindow(setup, "Zorbax Configuration"), nullptr);
        ClickButton(main, IDC_SAVE_CONFIGURATION);
        // The box of this process only: other tests may show boxes of the same caption meanwhile.
        const HWND saved = WaitForWindow(setup, "Save Configuration Changes");
        EXPECT_NE(saved, nullptr) << "no box after the save";
        if (saved != nullptr) {
            char text[128] = "";
            GetDlgItemTextA(saved, 0xFFFF, text, sizeof(text));   // the box's message
            EXPECT_STREQ(text, "Configuration saved.");
            ClickButton(saved, IDOK);
        }
        EXPECT_NE(WaitForWindow(setup, "Zorbax Configuration"), nullptr);
        ClickButton(main, IDC_SAVE_AND_RUN);
    }
    EXPECT_EQ(WaitForExit(setup, WaitMs), 0u);
    for (DWORD waited = 0; waited < WaitMs && !std::filesystem::exists(game / GameRecord); waited += 50)
        Sleep(50);
    EXPECT_TRUE(std::filesystem::exists(game / GameRecord)) << "the game was not started";
    EXPECT_TRUE(std::filesystem::exists(game / "zorbax.cfg")) << "nothing was saved";

    EXPECT_EQ(MarksIn(downloads), "") << "loaded from setup.exe's folder";
    EXPECT_EQ(MarksIn(game), "") << "loaded from the current folder";
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.rfind("--setup=", 0) == 0) SetupProgram = argument.substr(8);
    }
    return RUN_ALL_TESTS();
}
