// The player's changes as the dialogs make them: each sets one setting or binding of Config to a
// value its dialog offers (a row of the tables, a track bar position, a device row) and marks the
// configuration changed, as every dialog does on every store; some are then set back to the
// value they had.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"

struct PlayerChange {
    uint8_t kind;    // which control: a setting, a key, a mouse button, a direction
    uint8_t first;   // which slot of it, or the value
    uint8_t second;  // the value for a slot
    bool setBack;    // then set back to the value it had before
};

// Up to a dozen changes read from the input.
std::vector<PlayerChange> ReadPlayerChanges(FuzzInput& in);
// Makes the change in Config, as its dialog writes it.
void MakePlayerChange(const PlayerChange& change);

// The entry of zorbax.cfg that holds the setting the change sets, as "Section" and "Entry".
struct EntryName {
    std::string section;
    std::string name;
};
EntryName EntryOfChange(const PlayerChange& change);
