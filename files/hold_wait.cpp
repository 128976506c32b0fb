// Waiting out a file held for a moment by another program.
#include "files/hold_wait.h"

#include <chrono>
#include <thread>

#include "files/file_fault.h"

bool WaitOutHold(HoldWait* wait, bool refusalMayPass)
{
    if (!refusalMayPass || wait->retries >= HoldRetries) {
        return false;
    }
    ++wait->retries;
    if (!HoldPausesSkipped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(HoldPauseMs));
    }
    return true;
}
