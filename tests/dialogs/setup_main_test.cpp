// Whole runs of the tool through SetupMain, from the start to the exit code, with the player
// acting in the dialogs and the stand-in game in the folder where needed.
#include "tests/dialogs/harness.h"

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "config/config.h"
#include "dialogs/resource.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SoundVideo = "Music, Sound and Video";
constexpr const char* GameRecord = "zorbax-started.txt";

using SetupMainTest = DialogTest;

// Runs the tool as its start-up does, with that command line, under the script.
int RunSetup(const std::vector<UserStep>& steps, const char* commandLine = "")
{
    std::string arguments = commandLine;
    return static_cast<int>(RunScript(steps, [&] {
        return static_cast<INT_PTR>(SetupMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWNORMAL));
    }));
}

// The saved file's text with the line ends of the platform's text files made plain "\n".
std::string SavedText()
{
    std::string text = DialogTest::ReadTextFile(ConfigFileName);
    std::erase(text, '\r');
    return text;
}

// The stand-in game's record of its start, once it has written it (waits up to limitMs; "" when
// it never came).
std::string WaitForGameRecord(DWORD limitMs = 10000)
{
    for (DWORD waited = 0; waited < limitMs && GetFileAttributesA(GameRecord) == INVALID_FILE_ATTRIBUTES; waited += 50)
        Sleep(50);
    std::ifstream file(GameRecord, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Leaving at once writes nothing and starts nothing, whatever the command line says.
TEST_F(SetupMainTest, ExitWithoutChangesWritesNothing)
{
    CopyGameHere();
    for (const char* commandLine : {"", "-save /run zorbax.cfg"}) {
        SCOPED_TRACE(commandLine);
        EXPECT_EQ(RunSetup({Click(Main, IDC_EXIT)}, commandLine), 0);
        EXPECT_FALSE(FileIsHere(ConfigFileName));
    }
    // A game started by either run has written its record by now.
    EXPECT_EQ(WaitForGameRecord(5000), "");
}

// The player's journey: no file yet, a new resolution and sample rate, Save and Run. The file
// holds the new values and the game was started, without arguments, in the tool's folder,
// and the tool ended without waiting for it.
TEST_F(SetupMainTest, ChangeVideoAndSoundThenSaveAndRun)
{
    CopyGameHere();
    WriteTextFile("zorbax-hold", "");   // the stand-in game waits while this file exists
    int exitCode = RunSetup({
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        ChooseRow(SoundVideo, IDC_RESOLUTION, 7),
        ChooseRow(SoundVideo, IDC_SAMPLE_RATE, 5),
        Click(SoundVideo, IDOK),
        Click(Main, IDC_SAVE_AND_RUN),
    }, "-nosound");
    EXPECT_EQ(exitCode, 0);
    std::string saved = SavedText();
    EXPECT_NE(saved.find("ScreenWidth = 1024\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ScreenHeight = 768\n"), std::string::npos);
    EXPECT_NE(saved.find("MixRate = 44100\n"), std::string::npos);
    EXPECT_FALSE(FileIsHere(GameRecord)) << "the tool waited for the game";
    DeleteFileA("zorbax-hold");
    std::string record = WaitForGameRecord();
    EXPECT_NE(record.find("arguments: 0\n"), std::string::npos) << record;
    EXPECT_NE(record.find("folder: " + folder + "\n"), std::string::npos) << record;
}

// Without the game the file is still written, the failure is shown, and the exit code is 1.
TEST_F(SetupMainTest, SaveAndRunWithoutTheGameReportsTheFailure)
{
    int exitCode = RunSetup({
        Click(Main, IDC_SAVE_AND_RUN),
        AnswerMessage("Failure starting game", "Failed starting VORNIX.EXE.", IDOK, IDI_HAND),
    });
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(FileIsHere(ConfigFileName));
}

// A file of the game: the tool's entries are shown, a change is saved in place, and the
// game's own entries survive.
TEST_F(SetupMainTest, LoadedFileIsShownAndKeepsTheGamesEntries)
{
    WriteTextFile(ConfigFileName,
                  "[Screen Setup]\nShadows = 0\nScreenWidth = 800\nScreenHeight = 600\n\n"
                  "[Multiplayer]\nPlayerName = \"Rook\"\n");
    int exitCode = RunSetup({
        Click(Main, IDC_MUSIC_SOUND_VIDEO),
        Check(SoundVideo, [](HWND dialog) { EXPECT_EQ(SelectedRowText(dialog, IDC_RESOLUTION), "800x600"); }),
        Click(SoundVideo, IDC_FULLSCREEN),
        Click(SoundVideo, IDOK),
        Click(Main, IDC_EXIT),
        AnswerMessage("Save Configuration Changes", "Your configuration has been changed. Save now?", IDYES),
    });
    EXPECT_EQ(exitCode, 0);
    std::string saved = SavedText();
    EXPECT_EQ(saved.rfind("[Screen Setup]\nShadows = 0\nScreenWidth = 800\nScreenHeight = 600\nScreenMode = 0\n", 0), 0u)
        << saved;
    EXPECT_NE(saved.find("[Multiplayer]\nPlayerName = \"Rook\"\n"), std::string::npos);
}

}  // namespace
