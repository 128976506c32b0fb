// setup.exe killed at a random moment of a save of a several-MB zorbax.cfg: the file is always
// the whole old file or the whole new one, the temporary files of killed saves never pile up,
// and the next save that is let finish sweeps them away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "dialogs/resource.h"
#include "tests/together/finished_save.h"
#include "tests/together/game_file.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

namespace fs = std::filesystem;

// What the kills left: whole old files, whole new files, and anything else.
struct KillCounts {
    int kills = 0;
    int old = 0;
    int fresh = 0;
    int other = 0;
    std::string firstOther;   // what the first "other" was
    int mostTemporaries = 0;  // the most temporary files of saves seen beside zorbax.cfg after a kill
};

// The number of temporary files of saves in the folder (not the turn file, zorbax.cfg.setup-lock,
// which a save killed in its turn leaves for the next save to take over).
int TemporariesIn(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        count += name.rfind("zorbax.cfg.setup-", 0) == 0 && name.ends_with(".tmp") ? 1 : 0;
    }
    return count;
}

// Sorts what a kill left at zorbax.cfg into the counts.
void Classify(const fs::path& folder, const std::string& old, const std::string& fresh, KillCounts* counts)
{
    const fs::path file = folder / "zorbax.cfg";
    const std::string bytes = ReadBytes(file);
    ++counts->kills;
    if (fs::exists(file) && bytes == old) {
        ++counts->old;
    } else if (fs::exists(file) && bytes == fresh) {
        ++counts->fresh;
    } else {
        ++counts->other;
        if (counts->firstOther.empty())
            counts->firstOther = fs::exists(file) ? std::to_string(bytes.size()) + " other bytes" : "no file";
    }
    counts->mostTemporaries = std::max(counts->mostTemporaries, TemporariesIn(folder));
}

// One kill: setup.exe on the old file, Save Configuration, and the end of the process after the
// delay; false when setup.exe showed no main dialog.
bool KillOneSave(const fs::path& folder, const std::string& old, double delayMs)
{
    WriteBytes(folder / "zorbax.cfg", old);
    SetupRun run = StartSetup(folder);
    if (run.main == nullptr) {
        if (run.process.hProcess != nullptr) KillSetup(run);
        return false;
    }
    const double click = NowMs();
    ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    WaitUntilMs(click + delayMs);
    KillSetup(run);
    return true;
}

// The last save, let finish in the folder the kills left: its box's text.
std::string FinishOneSave(const fs::path& folder)
{
    SetupRun run = StartSetup(folder);
    if (run.main == nullptr) return "(no main dialog)";
    ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    const BoxAnswer box = AnswerBoxOf(run, SaveCaption, IDOK);
    ExitSetup(run);
    return box.found ? box.text : "(no box)";
}

TEST(KilledSave, LeavesTheWholeOldOrTheWholeNewFile)
{
    const FinishedSave& finished = LearnTheSave();
    ASSERT_TRUE(finished.done) << finished.problem;
    const std::string old = GameFileText(0);
    ASSERT_NE(finished.newBytes, old) << "a save must change the file's bytes for the kills to tell";
    EXPECT_EQ(FirstMissingEntry(ReadEntries(finished.newBytes), 0), "") << "the save lost or changed an entry";

    const fs::path folder = FreshFolder("killed-save");
    unsigned seed = 0;
    std::mt19937 random = RandomGenerator(&seed);
    std::uniform_real_distribution<double> delay(0.0, finished.longestMs);
    KillCounts counts;
    const int kills = CountFromEnvironment("ZORBAX_KILLS", 30);
    for (int kill = 0; kill < kills; ++kill) {
        ASSERT_TRUE(KillOneSave(folder, old, delay(random))) << "setup.exe showed no main dialog";
        Classify(folder, old, finished.newBytes, &counts);
    }
    const int leftOver = TemporariesIn(folder);
    WriteBytes(folder / "zorbax.cfg", old);
    const std::string lastSave = FinishOneSave(folder);
    std::printf("[   NOTE   ] kills: %d, old: %d, new: %d, other: %d (a save takes up to %.0f ms; "
                "temporary files left by the last kill: %d; seed %u)\n",
                counts.kills, counts.old, counts.fresh, counts.other, finished.longestMs, leftOver, seed);

    EXPECT_EQ(counts.other, 0) << "first: " << counts.firstOther;
    EXPECT_LE(counts.mostTemporaries, 1) << "temporary files of killed saves piled up";
    EXPECT_EQ(lastSave, SavedText);
    EXPECT_EQ(FolderListing(folder), "zorbax.cfg");
    EXPECT_EQ(ReadBytes(folder / "zorbax.cfg"), finished.newBytes);
    RemoveFolder(folder);
}

} // namespace
