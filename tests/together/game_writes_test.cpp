// The game writing zorbax.cfg while the player saves in setup.exe: in place through a handle of
// its own, or through a file of its own that it renames over zorbax.cfg. Whatever the order, the
// game's finished write is never replaced by a file made from the older one: afterwards
// zorbax.cfg holds every one of the game's new values. Instead of saving, the save may report the
// file in use (the player's changes stay in the tool); no other outcome is right.
//
// One moment is beyond the save: its last look at zorbax.cfg and its rename are two steps, and
// the system has no rename that happens only while the target is unchanged, so a rename of the
// game's that lands between them is replaced. The game writer places its rename there by what it
// sees of the save, not by the clock: the save's new file finished just before the rename (the
// last look follows at once and holds zorbax.cfg, which no rename gets past) and still not in
// place just after it. Only such losses are counted apart and shown; any other fails.
//
// And the game writing in place while setup.exe starts: the tool shows the old file or the new
// one, never a part of one.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "dialogs/resource.h"
#include "tests/app/other_process.h"
#include "tests/together/finished_save.h"
#include "tests/together/game_file.h"
#include "tests/together/game_writer_run.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

namespace fs = std::filesystem;

// How long the game takes to write its file.
constexpr DWORD GameWriteMs = 280;

// The player clicks Save Configuration and the game takes its step (sets the event) at
// stepMs from the click: before it when negative.
void SaveWithGameStep(const SetupRun& run, HANDLE step, double stepMs)
{
    const double start = NowMs();
    if (stepMs < 0) {
        SetEvent(step);
        WaitUntilMs(start - stepMs);
        ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    } else {
        ClickButton(run.main, IDC_SAVE_CONFIGURATION);
        WaitUntilMs(start + stepMs);
        SetEvent(step);
    }
}

// What the trials of one way of writing came to.
struct TrialCounts {
    int trials = 0;
    int saved = 0;
    int inUse = 0;
    int otherOutcome = 0;  // any box but "saved" and "in use", or none
    int losses = 0;         // trials after which a new value of the game's was not in the file
    int lostAfterLook = 0;  // such trials whose game placed its rename between the save's last
                            // look and its rename (not among the losses)
    std::string firstOtherOutcome;
    std::string firstLoss;
};

// Counts the outcome the save's box told.
void CountOutcome(const BoxAnswer& box, TrialCounts* counts)
{
    if (box.found && box.text == SavedText) {
        ++counts->saved;
    } else if (box.found && box.text == InUseText()) {
        ++counts->inUse;
    } else {
        ++counts->otherOutcome;
        if (counts->firstOtherOutcome.empty()) counts->firstOtherOutcome = box.found ? box.text : "(no box)";
    }
}

// Counts a loss when zorbax.cfg lacks a value of the game's rewrite; apart when the game placed
// its rename between the save's last look and its rename.
void CountLoss(const fs::path& folder, int trial, DWORD gameCode, TrialCounts* counts)
{
    const std::string missing = FirstMissingEntry(ReadEntries(ReadBytes(folder / "zorbax.cfg")), 1);
    if (missing.empty()) return;
    if (gameCode == GameRenamedBetweenLookAndRename) {
        ++counts->lostAfterLook;
        return;
    }
    ++counts->losses;
    if (counts->firstLoss.empty()) counts->firstLoss = "trial " + std::to_string(trial) + ": " + missing;
}

// The main loop of the trials of one kind: each in a fresh folder under the root, with the game's
// step at a random moment between earliestMs and latestMs; stops at the first trial whose game
// writer failed.
template <typename Trial>
void RunTrials(const fs::path& root, int trials, double earliestMs, double latestMs, unsigned* seed, Trial trial)
{
    std::mt19937 random = RandomGenerator(seed);
    std::uniform_real_distribution<double> stepMs(earliestMs, latestMs);
    for (int number = 0; number < trials; ++number) {
        const fs::path folder = root / ("trial-" + std::to_string(number));
        fs::create_directories(folder);
        WriteBytes(folder / "zorbax.cfg", GameFileText(0));
        const DWORD gameCode = trial(folder, number, stepMs(random));
        const bool gameWrote = gameCode == GameWrote || gameCode == GameRenamedBetweenLookAndRename;
        EXPECT_TRUE(gameWrote) << "the game writer in trial " << number << " ended with " << gameCode;
        if (!gameWrote) break;
    }
}

// A root folder for a kind of trials, holding the game's rewrite for the game writer.
fs::path TrialRoot(const std::string& kind)
{
    const fs::path root = FreshFolder(kind);
    WriteBytes(root / "game-new.cfg", GameFileText(1));
    return root;
}

// One trial: setup.exe open on the game's older file, the game writer ready, the save and the
// game's step at stepMs from the click (the start of the write in place, or the rename), then the
// box answered and the file checked. The game writer's exit code (STILL_ACTIVE when it had to be
// ended, 99 when something did not start).
DWORD SaveTrial(const fs::path& folder, const char* way, const fs::path& newText, int trial, double stepMs,
                TrialCounts* counts)
{
    SetupRun run = StartSetup(folder);
    if (run.main == nullptr) {
        if (run.process.hProcess != nullptr) KillSetup(run);
        return 99;
    }
    const GameEvents events = MakeEvents(trial);
    const PROCESS_INFORMATION game = StartGameWriter(folder, way, newText, GameWriteMs, events);
    DWORD gameCode = 99;
    if (game.hProcess != nullptr && Told(events.ready)) {
        const bool inPlace = std::string(way) == "in-place";
        if (!inPlace) SetEvent(events.go);
        if (inPlace || Told(events.written)) {
            SaveWithGameStep(run, inPlace ? events.go : events.rename, stepMs);
            CountOutcome(AnswerBoxOf(run, SaveCaption, IDOK), counts);
        }
    }
    if (game.hProcess != nullptr) gameCode = WaitForExit(game, WindowWaitMs);
    ExitSetup(run);
    CloseEvents(events);
    ++counts->trials;
    CountLoss(folder, trial, gameCode, counts);
    return gameCode;
}

// Runs the save trials of one way of writing.
TrialCounts RunSaveTrials(const char* way, int trials, double earliestMs, double latestMs, unsigned* seed)
{
    const fs::path root = TrialRoot(std::string("game-") + way);
    TrialCounts counts;
    RunTrials(root, trials, earliestMs, latestMs, seed, [&](const fs::path& folder, int trial, double stepMs) {
        return SaveTrial(folder, way, root / "game-new.cfg", trial, stepMs, &counts);
    });
    RemoveFolder(root);
    return counts;
}

// What setup.exe showed after starting while the game wrote.
struct StartCounts {
    int trials = 0;
    int old = 0;
    int fresh = 0;
    int other = 0;  // neither file's screen size, or no dialog
    std::string firstOther;
};

// The row of the screen size that the Music, Sound and Video dialog shows (then closed); -1 when
// the dialog did not open.
int ShownResolutionRow(const SetupRun& run)
{
    ClickButton(run.main, IDC_MUSIC_SOUND_VIDEO);
    const HWND dialog = WaitForWindow(run, SoundVideoCaption);
    if (dialog == nullptr) return -1;
    DWORD_PTR row = static_cast<DWORD_PTR>(CB_ERR);
    SendMessageTimeoutA(GetDlgItem(dialog, IDC_RESOLUTION), CB_GETCURSEL, 0, 0, SMTO_NORMAL, WindowWaitMs, &row);
    ClickButton(dialog, IDOK);
    return static_cast<int>(row);
}

// Counts what the screen size row tells: 800x600 is the old file's, 1024x768 the game's rewrite.
void CountShown(int row, StartCounts* counts)
{
    ++counts->trials;
    if (row == 6) {
        ++counts->old;
    } else if (row == 7) {
        ++counts->fresh;
    } else {
        ++counts->other;
        if (counts->firstOther.empty()) counts->firstOther = "row " + std::to_string(row);
    }
}

// One trial: the game writer ready, setup.exe started and the game's write in place begun at
// goMs from the start, then the screen size the tool shows. The game writer's exit code.
DWORD StartTrial(const fs::path& folder, const fs::path& newText, int trial, double goMs, StartCounts* counts)
{
    const GameEvents events = MakeEvents(trial);
    const PROCESS_INFORMATION game = StartGameWriter(folder, "in-place", newText, GameWriteMs, events);
    DWORD gameCode = 99;
    SetupRun run{};
    if (game.hProcess != nullptr && Told(events.ready)) {
        const double start = NowMs();
        run = LaunchSetup(folder);
        WaitUntilMs(start + goMs);
        SetEvent(events.go);
        run.main = run.process.hProcess != nullptr ? WaitForWindow(run, MainCaption) : nullptr;
        CountShown(run.main != nullptr ? ShownResolutionRow(run) : -2, counts);
    }
    if (game.hProcess != nullptr) gameCode = WaitForExit(game, WindowWaitMs);
    if (run.process.hProcess != nullptr) ExitSetup(run);
    CloseEvents(events);
    return gameCode;
}

// The note line of a way's trials.
void PrintCounts(const char* way, const TrialCounts& counts, unsigned seed)
{
    std::printf("[   NOTE   ] game writes %s: trials: %d, losses: %d, saved: %d, in use: %d, other outcome: %d; "
                "lost between the save's look and its rename: %d (seed %u)\n",
                way, counts.trials, counts.losses, counts.saved, counts.inUse, counts.otherOutcome,
                counts.lostAfterLook, seed);
}

// Runs the trials of one way of the game's write, the game starting at a random moment from
// fromMs after the click to the end of the longest save, and expects nothing of the game's lost.
void ExpectTheGamesWritesKept(const char* mode, const char* way, const char* countVariable, int count, double fromMs)
{
    const FinishedSave& finished = LearnTheSave();
    ASSERT_TRUE(finished.done) << finished.problem;
    unsigned seed = 0;
    const TrialCounts counts =
        RunSaveTrials(mode, CountFromEnvironment(countVariable, count), fromMs, finished.longestMs, &seed);
    PrintCounts(way, counts, seed);
    EXPECT_EQ(counts.losses, 0) << "first: " << counts.firstLoss;
    EXPECT_EQ(counts.otherOutcome, 0) << "first: " << counts.firstOtherOutcome;
}

// The game rewrites zorbax.cfg in place, starting at a random moment from its write's length
// before the click (the click falls in the write) to the end of the save (the write begins
// during the save).
TEST(GameWrites, InPlaceWhileThePlayerSavesLosesNothingOfTheGames)
{
    ExpectTheGamesWritesKept("in-place", "in place", "ZORBAX_GAME_WRITES", 8, -double(GameWriteMs));
}

// The game renames its finished file over zorbax.cfg at a random moment of the save (the click
// falls in the last part of the game's write).
TEST(GameWrites, ByARenameWhileThePlayerSavesLosesNothingOfTheGames)
{
    ExpectTheGamesWritesKept("rename", "by a rename", "ZORBAX_GAME_RENAMES", 20, 0);
}

// The game rewrites zorbax.cfg in place from a random moment of setup.exe's start: the tool
// reads the file only while no program writes it, so it shows the screen size of the old file or
// of the game's rewrite.
TEST(GameWrites, InPlaceWhileSetupStartsShowsTheOldOrTheNewFile)
{
    const FinishedSave& finished = LearnTheSave();
    ASSERT_TRUE(finished.done) << finished.problem;
    const fs::path root = TrialRoot("game-start");
    unsigned seed = 0;
    StartCounts counts;
    RunTrials(root, CountFromEnvironment("ZORBAX_GAME_STARTS", 8), 0, finished.startMs, &seed,
              [&](const fs::path& folder, int trial, double goMs) {
                  return StartTrial(folder, root / "game-new.cfg", trial, goMs, &counts);
              });
    RemoveFolder(root);
    std::printf("[   NOTE   ] game writes in place while setup.exe starts: trials: %d, old shown: %d, new shown: %d, "
                "other: %d (a start takes %.0f ms; seed %u)\n",
                counts.trials, counts.old, counts.fresh, counts.other, finished.startMs, seed);
    EXPECT_EQ(counts.other, 0) << "first: " << counts.firstOther;
}

} // namespace
