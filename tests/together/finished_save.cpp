// Saves that are let finish; see finished_save.h.
#include "tests/together/finished_save.h"

#include <algorithm>

#include "dialogs/resource.h"
#include "tests/together/game_file.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

constexpr int TimedSaves = 3;

// Clicks Save Configuration and answers the box; the milliseconds from the click to the box, or
// a negative number with the problem when the box did not say the file was saved.
double TimeOneSave(const SetupRun& run, std::string* problem)
{
    if (WaitForWindow(run, MainCaption) == nullptr) {
        *problem = "the main dialog did not come back";
        return -1;
    }
    const double start = NowMs();
    ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    const HWND box = WaitForWindow(run, SaveCaption);
    const double took = NowMs() - start;
    const std::string text = box != nullptr ? AnswerBox(box, IDOK) : "(no box)";
    if (text != SavedText) {
        *problem = "the save said: " + text;
        return -1;
    }
    return took;
}

// Runs the saves in a fresh folder.
FinishedSave Learn()
{
    const auto folder = FreshFolder("finished-save");
    WriteBytes(folder / "zorbax.cfg", GameFileText(0));
    const double start = NowMs();
    SetupRun run = StartSetup(folder);
    FinishedSave learned{false, "", 0, NowMs() - start, ""};
    if (run.main == nullptr) {
        learned.problem = "setup.exe showed no main dialog";
        if (run.process.hProcess != nullptr) KillSetup(run);
        return learned;
    }
    for (int save = 0; save < TimedSaves; ++save) {
        const double took = TimeOneSave(run, &learned.problem);
        if (took < 0) break;
        learned.longestMs = std::max(learned.longestMs, took);
        if (save == 0) learned.newBytes = ReadBytes(folder / "zorbax.cfg");
        learned.done = save == TimedSaves - 1;
    }
    ExitSetup(run);
    RemoveFolder(folder);
    return learned;
}

} // namespace

const FinishedSave& LearnTheSave()
{
    static const FinishedSave learned = Learn();
    return learned;
}
