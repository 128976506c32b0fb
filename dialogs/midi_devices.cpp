// MIDI output devices over the multimedia service, with a replaceable list for tests.
#include "dialogs/midi_devices.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

const MidiDeviceList* MidiDeviceOverride = nullptr;

uint32_t MidiOutputCount()
{
    if (MidiDeviceOverride != nullptr) return MidiDeviceOverride->count;
    return midiOutGetNumDevs();
}

// The device's product name from the system, or null when its capabilities cannot be read.
static const char* SystemDeviceName(uint32_t device, MIDIOUTCAPSA& caps)
{
    if (midiOutGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return nullptr;
    caps.szPname[sizeof caps.szPname - 1] = '\0';
    return caps.szPname;
}

void MidiOutputName(uint32_t device, char* name, size_t size)
{
    if (size == 0) return;
    MIDIOUTCAPSA caps = {};
    const char* found = nullptr;
    if (MidiDeviceOverride == nullptr) {
        found = SystemDeviceName(device, caps);
    } else if (device < MidiDeviceOverride->count) {
        found = MidiDeviceOverride->names[device];
    }
    if (found != nullptr) {
        snprintf(name, size, "%s", found);
    } else {
        snprintf(name, size, "MIDI device %u", static_cast<unsigned>(device));
    }
}
