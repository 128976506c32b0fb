// A fault switch for tests of IniSave: any one step of a save made to fail on purpose, with the
// system error a real failure of that step would report. Only tests include this header.
#pragma once

// The steps of a save, in the order they run.
enum class SaveStep {
    None,     // no step fails on purpose (the default)
    Create,   // creating the temporary file beside the target
    Write,    // one line of the file
    Flush,    // pushing the stream's buffer to the system
    Sync,     // asking the system to put the file on the disk
    Close,    // closing the temporary file
    Replace,  // putting the temporary file in the target's place
};

// Which step fails, after how many successful runs of it (writes: lines written first), and the
// system error code it reports (0: a generic write fault). The fault fires once, then disarms
// itself; a creation failing with "file exists" makes the save try another temporary name.
struct SaveFault {
    SaveStep step;
    int passes;
    int error;
};

extern SaveFault IniSaveFault;
