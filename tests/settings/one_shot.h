// The settings benchmark's one-shot table: each job a program of its own, run as a process the
// way setup.exe and the game meet the store: load a file, set one value, save it, end.
#pragma once

#include <string>
#include <vector>

// A file of the one-shot table; `quarter` names the file with a quarter of its entries, if any.
struct OneShotFile {
    std::string label;
    std::string path;
    long long bytes;
    std::string quarter;
};

// Runs the store, the floor and SimpleIni on each file as processes, `pairs` times each in
// turns (after one run that is not counted), and prints the medians of their wall-clock times,
// the ratios, the growth, the store's processor time and its heap right after the load.
void PrintOneShotTable(const std::vector<OneShotFile>& files, int pairs);
// The machine and its load average now, as one line.
std::string MachineAndLoad();
