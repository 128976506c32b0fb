// Waiting out a file held for a moment by another program.
#include "settings/hold_wait.h"

#include <chrono>
#include <thread>

bool WaitOutHold(HoldWait* wait, bool refusalMayPass)
{
    if (!refusalMayPass || wait->retries >= HoldRetries) {
        return false;
    }
    ++wait->retries;
    std::this_thread::sleep_for(std::chrono::milliseconds(HoldPauseMs));
    return true;
}
