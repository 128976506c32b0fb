// Two copies of setup.exe in two Wine prefixes, open on one game folder, whose saves meet after a
// hold: as two copies in two Windows sessions, or on two PCs sharing the folder, they see none of
// each other's named objects or share modes, only byte-range locks. A driver in each prefix (this
// program; the second one started in the second prefix) runs its own copy and makes its change,
// holds zorbax.cfg for writing in its own prefix, which stops its own copy's save alone, and both
// click Save at one moment on the wall clock and let go 600 ms later, so that the two saves run
// side by side. The copies take turns by a byte-range lock, and a save sweeps away only the
// temporary files no other save is writing: both changes are kept, and both copies say so.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/together/game_file.h"
#include "tests/together/second_prefix.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

namespace fs = std::filesystem;

// How long each driver holds the file after the click.
constexpr DWORD HoldMs = 600;
// How long before the moment of the clicks the go is given: time for the other driver to read it
// on a busy machine.
constexpr double LeadMs = 1000;
// How long a driver waits for the other: a start of Wine, of setup.exe and of a dialog, on a busy
// machine.
constexpr DWORD DriverWaitMs = 180000;
// A driver's message when its copy has its change made and its hold in place.
constexpr const char* ReadyText = "ready";

// Starts a copy in the folder, makes its change and holds zorbax.cfg for writing; "" when all of
// it went, else what did not.
std::string PrepareCopy(const fs::path& folder, const SoundChange& change, SetupRun* run, HANDLE* hold)
{
    *run = StartSetup(folder);
    if (run->main == nullptr) return "no main dialog";
    if (!MakeSoundChange(*run, change)) return "no Music, Sound and Video dialog";
    *hold = CreateFileW((folder / "zorbax.cfg").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
    return *hold == INVALID_HANDLE_VALUE ? "no hold on zorbax.cfg: " + SystemReason(GetLastError()) : "";
}

// Clicks Save at the moment on the wall clock, lets go of the hold HoldMs later and answers the
// box that follows: its text.
std::string SaveAtTheMoment(const SetupRun& run, HANDLE* hold, double momentMs)
{
    WaitUntilMs(momentMs, WallClockMs);
    ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    WaitUntilMs(momentMs + HoldMs, WallClockMs);
    CloseHandle(*hold);
    *hold = INVALID_HANDLE_VALUE;
    const BoxAnswer box = AnswerBoxOf(run, SaveCaption, IDOK);
    return box.found ? box.text : "(no box)";
}

// Lets go of the hold and ends the copy, as far as there are either.
void EndCopy(SetupRun* run, HANDLE* hold)
{
    if (*hold != INVALID_HANDLE_VALUE) CloseHandle(*hold);
    *hold = INVALID_HANDLE_VALUE;
    if (run->process.hProcess != nullptr) ExitSetup(*run);
}

// Copy B's round, driven in the second prefix: its copy ready, the go awaited, the save at the
// moment given, the box's text left for the first driver. False when a message could not be left.
bool DriveCopyB(const fs::path& folder)
{
    SetupRun run{};
    HANDLE hold = INVALID_HANDLE_VALUE;
    const std::string problem = PrepareCopy(folder, MeetingChanges[1], &run, &hold);
    std::string result = "(copy B: " + problem + ")";
    const bool told = LeaveMessage(folder / "b-ready", problem.empty() ? ReadyText : result);
    if (told && problem.empty()) {
        const std::string go = AwaitMessage(folder / "go", DriverWaitMs);
        const bool moment = !go.empty() && std::isdigit(static_cast<unsigned char>(go[0]));
        result = moment ? SaveAtTheMoment(run, &hold, std::strtod(go.c_str(), nullptr))
                        : "(copy B: " + (go.empty() ? std::string("no go came") : go) + ")";
    }
    const bool answered = LeaveMessage(folder / "b-result", result);
    EndCopy(&run, &hold);
    return told && answered;
}

// Drives copy B instead of running the tests when this program was started as its driver, and
// ends the program.
bool DriveCopyBWhenAsked()
{
    char folder[4096] = "";
    const DWORD length = GetEnvironmentVariableA(SecondPrefixDriverVariable, folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return false;
    ExitProcess(DriveCopyB(folder) ? 0 : 1);
}
const bool CopyBDriver = DriveCopyBWhenAsked();

// What the rounds came to.
struct PrefixCounts {
    int rounds = 0;
    int saved = 0;          // copies that said "Configuration saved."
    int otherOutcome = 0;   // copies that said anything else, or nothing
    int changesLost = 0;    // changes a copy said it saved that the file lacks
    std::string firstOther; // the first other outcome
    std::string firstLost;  // the first change lost
};

// Notes the first of a kind of thing that went wrong, on one line.
void Note(std::string* first, int round, const std::string& what)
{
    if (!first->empty()) return;
    *first = "round " + std::to_string(round) + ", " + what;
    for (char& character : *first) character = character == '\n' || character == '\r' ? ' ' : character;
}

// Counts the copies' boxes, and the changes that the file lacks of those that said saved.
void CountRound(const fs::path& folder, int round, const std::string (&texts)[2], PrefixCounts* counts)
{
    const FileEntries file = ReadEntries(ReadBytes(folder / "zorbax.cfg"));
    for (int copy = 0; copy < 2; ++copy) {
        const SoundChange& change = MeetingChanges[copy];
        if (texts[copy] != SavedText) {
            ++counts->otherOutcome;
            Note(&counts->firstOther, round, std::string("copy ") + "AB"[copy] + ": " + texts[copy]);
            continue;
        }
        ++counts->saved;
        if (ValueOf(file, "Sound Setup", change.name) != change.value) {
            ++counts->changesLost;
            Note(&counts->firstLost, round, std::string(change.what) + " lost");
        }
    }
}

// Readies copy A here and awaits the word of B's driver on copy B: "" when both are ready, else
// what is not.
std::string ReadyBoth(const fs::path& folder, const SecondPrefixRun& driverB, SetupRun* copyA, HANDLE* hold)
{
    const std::string problemA = PrepareCopy(folder, MeetingChanges[0], copyA, hold);
    const std::string readyB = AwaitMessage(folder / "b-ready", DriverWaitMs, driverB.status);
    if (!problemA.empty()) return "copy A: " + problemA;
    if (readyB != ReadyText) return readyB.empty() ? "no word from B's driver: " + RunStory(driverB) : readyB;
    return "";
}

// One round: B's driver started in the second prefix, both copies readied with their changes and
// holds, the go, both saves at its moment, both boxes' texts, the end of B's driver, the file.
void TwoPrefixRound(const fs::path& root, int round, PrefixCounts* counts)
{
    const fs::path folder = root / ("round-" + std::to_string(round));
    fs::create_directories(folder);
    WriteBytes(folder / "zorbax.cfg", GameFileText(0));
    ++counts->rounds;
    const SecondPrefixRun driverB = StartSecondPrefixDriver(folder);
    SetupRun copyA{};
    HANDLE hold = INVALID_HANDLE_VALUE;
    std::string problem = driverB.problem.empty() ? ReadyBoth(folder, driverB, &copyA, &hold) : driverB.problem;
    const double moment = WallClockMs() + LeadMs;
    if (problem.empty() && !LeaveMessage(folder / "go", std::to_string(moment))) problem = "no go left for B";
    std::string texts[2];
    if (problem.empty()) {
        texts[0] = SaveAtTheMoment(copyA, &hold, moment);
        texts[1] = AwaitMessage(folder / "b-result", DriverWaitMs, driverB.status);
    } else if (driverB.problem.empty()) {
        LeaveMessage(folder / "go", "called off, " + problem);
    }
    EndCopy(&copyA, &hold);
    if (driverB.problem.empty() && WaitForEnd(driverB, DriverWaitMs) != 0)
        std::printf("round %d: B's driver: %s\n", round, RunStory(driverB).c_str());
    if (problem.empty()) {
        if (texts[1].empty()) texts[1] = "(no result from B's driver)";
        CountRound(folder, round, texts, counts);
    } else {
        counts->otherOutcome += 2;
        Note(&counts->firstOther, round, problem);
    }
}

TEST(TwoPrefixes, AfterAHoldBothCopiesChangesAreKept)
{
    const std::string prefixProblem = PrepareSecondPrefix();
    ASSERT_EQ(prefixProblem, "") << "the second prefix, " ZORBAX_SECOND_PREFIX ", is not ready";
    const fs::path root = FreshFolder("two-prefixes");
    PrefixCounts counts;
    const int rounds = CountFromEnvironment("ZORBAX_PREFIX_ROUNDS", 3);
    for (int round = 0; round < rounds; ++round) TwoPrefixRound(root, round, &counts);
    RemoveFolder(root);
    std::printf("[   NOTE   ] two copies in two prefixes meet after a hold: rounds: %d, changes lost: %d, saved: %d, "
                "other outcome: %d%s%s%s%s\n",
                counts.rounds, counts.changesLost, counts.saved, counts.otherOutcome,
                counts.firstLost.empty() ? "" : "; first lost: ", counts.firstLost.c_str(),
                counts.firstOther.empty() ? "" : "; first other: ", counts.firstOther.c_str());
    EXPECT_EQ(counts.changesLost, 0) << counts.firstLost;
    EXPECT_EQ(counts.otherOutcome, 0) << counts.firstOther;
}

} // namespace
