// MIDI output devices from the system's multimedia library, with a replaceable list for tests.
// The library is not among the program's imports: Windows would look for it in the program's
// folder first, where any file of its name would run at start. It is loaded by its full path
// in the system folder, and only when the music list is filled.
#include "dialogs/midi_devices.h"

#include <cstdio>

#include "dialogs/system_library.h"

const MidiDeviceList* MidiDeviceOverride = nullptr;

namespace {

constexpr const wchar_t* MultimediaLibrary = L"winmm.dll";

// The system's device functions, loaded on first use and kept for the rest of the run (the
// dialogs run on one thread).
MidiFunctions SystemFunctions = {nullptr, nullptr};
bool SystemFunctionsLoaded = false;

const MidiFunctions& SystemMidi()
{
    if (!SystemFunctionsLoaded) {
        SystemFunctions = LoadMidiFunctions(MultimediaLibrary);
        SystemFunctionsLoaded = true;
    }
    return SystemFunctions;
}

// The device's product name from the system, or null when its capabilities cannot be read.
const char* SystemDeviceName(uint32_t device, MIDIOUTCAPSA& caps)
{
    const MidiFunctions& midi = SystemMidi();
    if (midi.deviceCaps == nullptr || midi.deviceCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return nullptr;
    caps.szPname[sizeof caps.szPname - 1] = '\0';
    return caps.szPname;
}

}  // namespace

MidiFunctions LoadMidiFunctions(const wchar_t* library)
{
    const HMODULE module = LoadSystemLibrary(library);
    if (module == nullptr) return MidiFunctions{nullptr, nullptr};
    MidiFunctions functions = {
        LibraryFunction<decltype(&midiOutGetNumDevs)>(module, "midiOutGetNumDevs"),
        LibraryFunction<decltype(&midiOutGetDevCapsA)>(module, "midiOutGetDevCapsA"),
    };
    if (functions.countDevices == nullptr || functions.deviceCaps == nullptr) return MidiFunctions{nullptr, nullptr};
    return functions;
}

uint32_t MidiOutputCount()
{
    if (MidiDeviceOverride != nullptr) return MidiDeviceOverride->count;
    const MidiFunctions& midi = SystemMidi();
    return midi.countDevices != nullptr ? midi.countDevices() : 0;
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
