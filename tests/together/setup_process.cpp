// setup.exe as a player meets it; see setup_process.h.
#include "tests/together/setup_process.h"

#include "dialogs/resource.h"
#include "tests/app/other_process.h"
#include "tests/together/trial_support.h"

SetupRun LaunchSetup(const std::filesystem::path& folder)
{
    const std::string program = ZORBAX_SETUP_PROGRAM;
    // The path is quoted so that a space in it stays one argument. The line lives in a std::string
    // because CreateProcessA needs a writable command line, and data() gives one.
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    SetupRun run{};
    // The folder becomes the new process's current folder. The process and thread handles stay in
    // run.process for WaitForExit and TerminateProcess later.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.string().c_str(), &startup, &run.process)) {
        PrintFailure("starting " + program + " in " + folder.string());
        // A zeroed SetupRun leaves hProcess null, which is how StartSetup and callers tell that
        // nothing started.
        return SetupRun{};
    }
    return run;
}

SetupRun StartSetup(const std::filesystem::path& folder)
{
    SetupRun run = LaunchSetup(folder);
    // main stays null when the process did not start or its main dialog did not show within
    // WindowWaitMs.
    if (run.process.hProcess != nullptr) run.main = WaitForWindow(run, MainCaption);
    return run;
}

HWND WaitForWindow(const SetupRun& run, const char* caption)
{
    return WaitForProcessWindow(run.process.dwProcessId, caption, WindowWaitMs);
}

void ClickButton(HWND dialog, int button)
{
    // Posting returns at once. A click that opens a modal dialog or box therefore does not hold up
    // the trial, which then waits for that window itself.
    PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

void ChooseRow(HWND dialog, int list, int row)
{
    const HWND control = GetDlgItem(dialog, list);
    DWORD_PTR ignored = 0;
    // CB_SETCURSEL alone does not notify the dialog, so the CBN_SELCHANGE the player's choice
    // would send follows. Both sends give up after WindowWaitMs rather than hang on a stuck
    // dialog.
    SendMessageTimeoutA(control, CB_SETCURSEL, static_cast<WPARAM>(row), 0, SMTO_NORMAL, WindowWaitMs, &ignored);
    SendMessageTimeoutA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control),
                        SMTO_NORMAL, WindowWaitMs, &ignored);
}

bool MakeSoundChange(const SetupRun& run, const SoundChange& change)
{
    ClickButton(run.main, IDC_MUSIC_SOUND_VIDEO);
    const HWND dialog = WaitForWindow(run, SoundVideoCaption);
    if (dialog == nullptr) return false;
    ClickButton(dialog, change.button);
    ClickButton(dialog, IDOK);
    // True only once the main dialog is found again, after the sound dialog has closed.
    return WaitForWindow(run, MainCaption) != nullptr;
}

std::string AnswerBox(HWND box, int button)
{
    char text[1024] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));  // the message's static control
    ClickButton(box, button);
    // Until the box is gone its owner is still in it, and a click meant for the owner waits.
    for (DWORD waited = 0; waited < WindowWaitMs && IsWindow(box); waited += 5) Sleep(5);
    return text;
}

BoxAnswer AnswerBoxOf(const SetupRun& run, const char* caption, int button)
{
    const HWND box = WaitForWindow(run, caption);
    // found is false, with empty text, when no such box shows within WindowWaitMs.
    if (box == nullptr) return BoxAnswer{false, ""};
    return BoxAnswer{true, AnswerBox(box, button)};
}

std::string InUseText()
{
    // The failure line, a blank line, then the system's text for a sharing violation.
    return std::string(SaveFailedText) + "\n\n" + SystemText(ERROR_SHARING_VIOLATION);
}

// Answers No to the question about saving on leaving, should the process ask it before ending.
static void AnswerNoWhenAsked(const SetupRun& run)
{
    // Polls in 20 ms steps up to WindowWaitMs. It stops as soon as the process ends, or answers
    // the save box the first time a zero-wait look finds it.
    for (DWORD waited = 0; waited < WindowWaitMs; waited += 20) {
        if (WaitForSingleObject(run.process.hProcess, 20) == WAIT_OBJECT_0) return;
        const HWND box = WaitForProcessWindow(run.process.dwProcessId, SaveCaption, 0);
        if (box != nullptr) {
            AnswerBox(box, IDNO);
            return;
        }
    }
}

DWORD ExitSetup(SetupRun& run)
{
    // Exit is clicked only when the main dialog showed and is available again. Otherwise this only
    // waits for the process to end.
    if (run.main != nullptr && WaitForWindow(run, MainCaption) != nullptr) {
        ClickButton(run.main, IDC_EXIT);
        AnswerNoWhenAsked(run);
    }
    const DWORD code = WaitForExit(run.process, WindowWaitMs);
    // Reset, so that later calls see null handles and no main dialog.
    run = SetupRun{};
    return code;
}

void KillSetup(SetupRun& run)
{
    TerminateProcess(run.process.hProcess, 9);
    // Waits for the end before the run is reset.
    WaitForExit(run.process, WindowWaitMs);
    run = SetupRun{};
}
