// Saves of the trials' file that are let finish, in a folder of their own: the bytes a save
// leaves, and how long a save takes on this machine now, from the click to "Configuration
// saved.".
#pragma once

#include <string>

struct FinishedSave {
    bool done;             // every save showed "Configuration saved."
    std::string newBytes;  // zorbax.cfg after the first save of the generation-0 file
    double longestMs;      // the longest of the saves
    std::string problem;   // what went wrong when not done
};

// Learned once per run, from three saves in one run of setup.exe on the generation-0 file.
const FinishedSave& LearnTheSave();
