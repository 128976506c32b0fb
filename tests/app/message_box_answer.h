// Test support: answers a message box of this or another process the way a player would.
#pragma once

#include <string>

// What a test saw in an answered message box.
struct AnsweredBox {
    int found;               // 1 when the box appeared in time
    std::string text;        // its message
    int showsErrorIcon;      // 1 when its icon is the system's error icon
};

// Waits up to 15 s for a top-level dialog box with that caption, reads it and clicks its OK
// button. Call it on a thread of its own while the box's owner is blocked in MessageBoxA.
AnsweredBox AnswerMessageBox(const char* caption);
