// The MIDI output devices that music can play on, in the system's device-number order, so
// that a device's number is its row in the music list.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>

// Number of MIDI output devices.
uint32_t MidiOutputCount();

// Writes the product name of device into name (at most size - 1 characters, always ended by a
// zero byte). A device whose name cannot be read is called "MIDI device N", N its number.
void MidiOutputName(uint32_t device, char* name, size_t size);

// The device functions of the system's multimedia library. The library is loaded from the
// system folder when the device list is first needed, not at the program's start; without it
// (or when it lacks either function) both are null and there are no devices.
struct MidiFunctions {
    decltype(&midiOutGetNumDevs) countDevices;
    decltype(&midiOutGetDevCapsA) deviceCaps;
};
// Looks both functions up in the library of that name in the system folder.
MidiFunctions LoadMidiFunctions(const wchar_t* library);

// Devices shown instead of the system's while MidiDeviceOverride points at a list; a null
// name stands for a device whose name cannot be read. Tests set it; null means the system's.
struct MidiDeviceList {
    uint32_t count;
    const char* const* names;
};
extern const MidiDeviceList* MidiDeviceOverride;
