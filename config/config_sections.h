// Names shared by the loader and the saver of "zorbax.cfg": the tool's four sections and the
// size of the buffers that hold a text value or a numbered entry name.
#pragma once

#include <cstddef>

inline constexpr const char* ScreenSection = "Screen Setup";
inline constexpr const char* SoundSection = "Sound Setup";
inline constexpr const char* ControlsSection = "Controls";
inline constexpr const char* KeySection = "KeyDefinitions";

// Text values longer than 63 bytes are cut to fit; every text the tool writes is far shorter.
inline constexpr size_t TextBufferSize = 64;
