// A fault switch for tests of the store's file access: any system call that a load or a save
// makes can be made to fail on purpose, once or several times in a row, with the system error a
// real failure of that call would report; or can end the process right there, as a crash or
// End task would; or can let something else happen to the file at that moment, as another
// program would. Only tests arm faults; the store's file code asks the switch at each step.
#pragma once

// The steps of a load and a save, each one system call (or one kind of call), in the order a
// save runs them.
enum class FileStep {
    None,        // no step fails on purpose (the default)
    Read,        // opening the file to read it, denying writers (a load, and a save's look at it)
    Examine,     // looking at what is at the target: nothing, a folder, a read-only file
    Resolve,     // finding the file a link at the target names, or where a link to nowhere leads
    Sweep,       // removing a temporary file that an earlier, killed save left
    Create,      // creating the temporary file beside the target
    Hold,        // locking the temporary file against other saves' sweeps
    Keep,        // giving the temporary file what the old file had (permission bits at the
                 // creation elsewhere; attributes on Windows, in the save's turn)
    Write,       // one write of the file's text
    Sync,        // asking the system to put the file on the disk
    Close,       // closing the temporary file for writing
    Lock,        // taking the save's turn among copies of the tool (the turn file's opening)
    TurnLock,    // the lock of the turn file once it is open (another copy may end its turn just
                 // before: the file opened is then no longer the turn)
    Probe,       // asking whether another program holds the target (Windows)
    Check,       // reading the target again to see that it is still the file the save began from
    Confirm,     // making sure, once that look is done, that the target's name still leads to the
                 // file it read
    Replace,     // renaming the temporary file over the target, in one step
    SyncFolder,  // asking the system to put the rename on the disk (POSIX)
};

// The error of a fault that ends the process at its step instead of failing it.
inline constexpr int FaultEndsProcess = -1;
// The exit code of a process that a fault ended.
inline constexpr int FaultExitCode = 86;

// Which step fails, after how many successful runs of it (writes: writes made first), the system
// error code it reports (0: a generic write fault; FaultEndsProcess: the process ends there) and
// how many runs in a row fail (at least one); then the fault disarms itself. A creation failing
// with "file exists" makes the save try another temporary name. When `happen` is set, it is
// called at the step before the step's error is reported (with error 0 the step then runs as
// usual): what another program does to the files at that moment. The fault has counted its
// firing by then, so that what `happen` does (another save, say) does not fire it again.
struct FileFault {
    FileStep step;
    int passes;
    int error;
    int times = 1;
    void (*happen)() = nullptr;
};

// Faults armed at once; a slot whose step is None is free.
inline constexpr int FileFaultSlots = 4;
extern FileFault IniFileFaults[FileFaultSlots];

// Arms the fault in the first free slot.
void ArmFileFault(FileFault fault);
// Disarms every fault.
void ClearFileFaults();
// True when no fault is armed any more (every one fired as often as it was set to).
bool FileFaultsSpent();

// Asked by the store's file code before the system call of each step: 0 to go on, or the error
// of a fault armed for this run of the step (then also set as the system's error).
int InjectedFault(FileStep step);

// When set, a wait for a file held for a moment (hold_wait.h) counts its tries without the pause
// between them: a test whose holds end at a counted try, or never, runs at full speed, and a
// second save run at a step inside the first one's turn gives up at once rather than after about
// a second.
extern bool HoldPausesSkipped;

// When set, every path the store hands to a Windows file call is held to the rule of Windows
// that Wine does not keep: a path of MAX_PATH characters or more works only in the \\?\ form.
// Tests set it, so that a path that would fail on Windows fails under Wine too.
extern bool PathLimitChecked;
#ifdef _WIN32
// 0, or ERROR_FILENAME_EXCED_RANGE (also set as the system's error) for a path that breaks that
// rule while PathLimitChecked is set; then InjectedFault(step).
int InjectedFault(FileStep step, const wchar_t* path);
// The rule alone, for a call that is part of no step of its own.
int PathRefused(const wchar_t* path);
#endif
