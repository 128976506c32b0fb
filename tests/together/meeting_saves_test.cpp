// Two copies of setup.exe open on one game folder whose saves meet: another program holds
// zorbax.cfg for writing (or the game rewrites it in place) for 600 ms, and both players click
// Save while it does, so that both saves wait for the same release and then run side by side.
// The copies take turns from a save's last look to its rename: the one that comes second finds
// the first one's file, takes it in and saves anew. Both changes are kept, and the game's too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialogs/resource.h"
#include "tests/app/other_process.h"
#include "tests/together/game_file.h"
#include "tests/together/game_writer_run.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

namespace fs = std::filesystem;

// How long the other program holds the file, or the game takes to rewrite it.
constexpr DWORD HoldMs = 600;

// What the rounds of one kind came to.
struct MeetingCounts {
    int rounds = 0;
    int saved = 0;         // copies that said "Configuration saved."
    int otherOutcome = 0;  // copies that said anything else, or nothing
    int changesLost = 0;   // changes a copy said it saved that the file lacks
    int gameLosses = 0;    // rounds after which a value of the game's rewrite was not in the file
    std::string first;     // the first thing that went wrong
};

// Notes the first thing that went wrong.
void Note(MeetingCounts* counts, const std::string& what)
{
    if (counts->first.empty()) counts->first = what;
}

// One round: both copies open with their changes made, the hold (or the game's write) begun, both
// Saves clicked, the hold ended, both boxes answered, the file checked.
void MeetingRound(const fs::path& root, int round, bool gameWrites, MeetingCounts* counts)
{
    const fs::path folder = root / ("round-" + std::to_string(round));
    fs::create_directories(folder);
    WriteBytes(folder / "zorbax.cfg", GameFileText(0));
    SetupRun copies[2] = {StartSetup(folder), StartSetup(folder)};
    ++counts->rounds;
    bool ready = copies[0].main != nullptr && copies[1].main != nullptr;
    for (int copy = 0; copy < 2 && ready; ++copy) ready = MakeSoundChange(copies[copy], MeetingChanges[copy]);
    if (!ready) {
        Note(counts, "round " + std::to_string(round) + ": a copy's windows did not come");
        counts->otherOutcome += 2;
    }
    const GameEvents events = MakeEvents(round);
    PROCESS_INFORMATION game{};
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (ready && gameWrites) {
        game = StartGameWriter(folder, "in-place", root / "game-new.cfg", HoldMs, events);
        ready = game.hProcess != nullptr && Told(events.ready);
        if (ready) {
            SetEvent(events.go);
            Sleep(50);  // the game has the file open, early in its write
        }
    } else if (ready) {
        holder = CreateFileA((folder / "zorbax.cfg").string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    if (ready) {
        const double start = NowMs();
        ClickButton(copies[0].main, IDC_SAVE_CONFIGURATION);
        ClickButton(copies[1].main, IDC_SAVE_CONFIGURATION);
        if (holder != INVALID_HANDLE_VALUE) {
            WaitUntilMs(start + HoldMs);
            CloseHandle(holder);
        }
        bool saidSaved[2] = {false, false};
        for (int copy = 0; copy < 2; ++copy) {
            const BoxAnswer box = AnswerBoxOf(copies[copy], SaveCaption, IDOK);
            saidSaved[copy] = box.found && box.text == SavedText;
            if (saidSaved[copy]) {
                ++counts->saved;
            } else {
                ++counts->otherOutcome;
                Note(counts, "round " + std::to_string(round) + ", copy " + "AB"[copy] + ": " +
                                 (box.found ? box.text : "(no box)"));
            }
        }
        if (game.hProcess != nullptr) WaitForExit(game, WindowWaitMs);
        FileEntries file = ReadEntries(ReadBytes(folder / "zorbax.cfg"));
        for (int copy = 0; copy < 2; ++copy) {
            const SoundChange& change = MeetingChanges[copy];
            if (saidSaved[copy] && ValueOf(file, "Sound Setup", change.name) != change.value) {
                ++counts->changesLost;
                Note(counts, "round " + std::to_string(round) + ": " + change.what + " lost");
            }
        }
        if (gameWrites) {
            // The game's rewrite leaves the two entries the players changed as they were.
            file["Sound Setup"]["FXDevice"] = "0";
            file["Sound Setup"]["NumBits"] = "16";
            const std::string missing = FirstMissingEntry(file, 1);
            if (!missing.empty()) {
                ++counts->gameLosses;
                Note(counts, "round " + std::to_string(round) + ": the game's " + missing + " lost");
            }
        }
    } else if (game.hProcess != nullptr) {
        TerminateProcess(game.hProcess, 9);
        WaitForExit(game, WindowWaitMs);
    }
    CloseEvents(events);
    for (SetupRun& copy : copies) {
        if (copy.process.hProcess != nullptr) ExitSetup(copy);
    }
}

// Runs the rounds of one kind and prints their note line.
MeetingCounts RunMeetings(const char* kind, bool gameWrites)
{
    const fs::path root = FreshFolder(std::string("meeting-") + kind);
    WriteBytes(root / "game-new.cfg", GameFileText(1));
    MeetingCounts counts;
    const int rounds = CountFromEnvironment("ZORBAX_MEETING_ROUNDS", 3);
    for (int round = 0; round < rounds; ++round) MeetingRound(root, round, gameWrites, &counts);
    RemoveFolder(root);
    std::printf("[   NOTE   ] two copies' saves meet %s: rounds: %d, changes lost: %d, game's rewrites lost: %d, "
                "saved: %d, other outcome: %d%s%s\n",
                kind, counts.rounds, counts.changesLost, counts.gameLosses, counts.saved, counts.otherOutcome,
                counts.first.empty() ? "" : "; first: ", counts.first.c_str());
    return counts;
}

TEST(MeetingSaves, AfterAHoldBothCopiesChangesAreKept)
{
    const MeetingCounts counts = RunMeetings("after a hold", false);
    EXPECT_EQ(counts.changesLost, 0) << counts.first;
    EXPECT_EQ(counts.otherOutcome, 0) << counts.first;
}

TEST(MeetingSaves, WhileTheGameWritesBothCopiesChangesAndTheGamesAreKept)
{
    const MeetingCounts counts = RunMeetings("while the game writes in place", true);
    EXPECT_EQ(counts.changesLost, 0) << counts.first;
    EXPECT_EQ(counts.gameLosses, 0) << counts.first;
    EXPECT_EQ(counts.otherOutcome, 0) << counts.first;
}

} // namespace
