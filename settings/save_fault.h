// A fault switch for tests of IniSave: any system call a save makes can be made to fail on
// purpose, once or several times in a row, with the system error a real failure of that call
// would report. Only tests include this header.
#pragma once

// The steps of a save, each one system call (or one kind of call), in the order they run.
enum class SaveStep {
    None,     // no step fails on purpose (the default)
    Examine,  // looking at what is at the target: nothing, a folder, a read-only file
    Resolve,  // finding the file a link at the target names
    Create,   // creating the temporary file beside the target
    Keep,     // giving the temporary file what the old file had (permission bits, attributes)
    Write,    // one line of the file
    Flush,    // pushing the stream's buffer to the system
    Sync,     // asking the system to put the file on the disk
    Close,    // closing the temporary file
    Probe,    // asking whether another program holds the target (Windows)
    Replace,  // putting the temporary file in the place of the old file
    Move,     // moving the temporary file where no file is (a new file; Windows)
};

// Which step fails, after how many successful runs of it (writes: lines written first), the
// system error code it reports (0: a generic write fault) and how many runs in a row fail (at
// least one); then the fault disarms itself. A creation failing with "file exists" makes the
// save try another temporary name. On Windows a replace failing with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT has taken the old file away first, as the system's replace
// does when it fails that way.
struct SaveFault {
    SaveStep step;
    int passes;
    int error;
    int times = 1;
};

// Faults armed at once; a slot whose step is None is free.
inline constexpr int SaveFaultSlots = 4;
extern SaveFault IniSaveFaults[SaveFaultSlots];

// Arms the fault in the first free slot.
void ArmSaveFault(SaveFault fault);
// Disarms every fault.
void ClearSaveFaults();
// True when no fault is armed any more (every one fired as often as it was set to).
bool SaveFaultsSpent();
