// A run of setup.exe on the trials' file with saves that are let finish, in a folder of its own:
// the bytes a save leaves, how long setup.exe takes to start on this machine now, and how long a
// save takes, from the click to "Configuration saved.".
#pragma once

#include <string>

struct FinishedSave {
    bool done;             // every save showed "Configuration saved."
    std::string newBytes;  // zorbax.cfg after the first save of the generation-0 file
    double longestMs;      // the longest of the saves
    double startMs;        // from the start of setup.exe to its main dialog
    std::string problem;   // what went wrong when not done
};

// Learned once per run, from three saves in one run of setup.exe on the generation-0 file.
const FinishedSave& LearnTheSave();
