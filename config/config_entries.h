// The tool's entries of "zorbax.cfg", shared by the loader and the saver so that both go by
// one list: the four sections, the number settings of the two setup sections with their
// defaults and range rules, and the names of the numbered mouse entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "config/config.h"

inline constexpr const char* ScreenSection = "Screen Setup";
inline constexpr const char* SoundSection = "Sound Setup";
inline constexpr const char* ControlsSection = "Controls";
inline constexpr const char* KeySection = "KeyDefinitions";

// Text values longer than 63 bytes are cut to fit; every text the tool writes is far shorter.
inline constexpr size_t TextBufferSize = 64;

// A rule applied to a number just read.
using NumberRule = int32_t (*)(int32_t value);

// 1 above 1, 0 below 0.
inline int32_t ClampScreenMode(int32_t value) { return std::clamp(value, 0, 1); }
// Renderer numbers outside 0-3 fall back to 0 (1 is kept, though no renderer has it).
inline int32_t CheckRenderer(int32_t value) { return value < 0 || value > 3 ? 0 : value; }
// Any negative device number means off.
inline int32_t NegativeIsOff(int32_t value) { return value < 0 ? -1 : value; }
// Only 8 and 16 bits are sample sizes.
inline int32_t CheckNumBits(int32_t value) { return value == 8 || value == 16 ? value : 8; }
// Mono (1) or stereo (2).
inline int32_t ClampNumChannels(int32_t value) { return std::clamp(value, 1, 2); }

// One number entry of a setup section: its setting, its default on load and its rule (null: none).
struct NumberEntry {
    const char* section;
    const char* name;
    int32_t ConfigState::*setting;
    int32_t fallback;
    NumberRule rule;
};

// The number entries of the two setup sections, in reading and writing order.
inline constexpr NumberEntry SetupNumbers[] = {
    {ScreenSection, "ScreenMode", &ConfigState::ScreenMode, 1, ClampScreenMode},
    {ScreenSection, "ScreenWidth", &ConfigState::ScreenWidth, 640, nullptr},
    {ScreenSection, "ScreenHeight", &ConfigState::ScreenHeight, 480, nullptr},
    {ScreenSection, "Renderer", &ConfigState::Renderer, 0, CheckRenderer},
    {SoundSection, "FXDevice", &ConfigState::FXDevice, 0, NegativeIsOff},
    {SoundSection, "NumVoices", &ConfigState::NumVoices, 8, nullptr},
    {SoundSection, "NumBits", &ConfigState::NumBits, 8, CheckNumBits},
    {SoundSection, "NumChannels", &ConfigState::NumChannels, 2, ClampNumChannels},
    {SoundSection, "MixRate", &ConfigState::MixRate, 22050, nullptr},
    {SoundSection, "MusicDevice", &ConfigState::MusicDevice, 0, NegativeIsOff},
};

// Controls entries of the analog function and the scale of each mouse axis.
inline constexpr const char* MouseAnalogAxisEntries[MouseAxisCount] = {"MouseAnalogAxes0", "MouseAnalogAxes1"};
inline constexpr const char* MouseAnalogScaleEntries[MouseAxisCount] = {"MouseAnalogScale0", "MouseAnalogScale1"};

// Controls entry of a button's single click, "MouseButton<b>", or double click, "MouseButtonClicked<b>".
inline void MouseButtonEntryName(char (&name)[TextBufferSize], int button, bool clicked)
{
    if (clicked)
        std::snprintf(name, sizeof(name), "MouseButtonClicked%d", button);
    else
        std::snprintf(name, sizeof(name), "MouseButton%d", button);
}

// Controls entry of a direction of mouse movement: "MouseDigitalAxes<axis>_<direction>".
inline void MouseDirectionEntryName(char (&name)[TextBufferSize], int direction)
{
    std::snprintf(name, sizeof(name), "MouseDigitalAxes%d_%d", direction / 2, direction % 2);
}
