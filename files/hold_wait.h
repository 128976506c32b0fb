// Waiting out another program that holds a file for a moment (a virus scanner, a search indexer,
// the game writing it): a refused step is tried again every 50 ms, 20 times at most, so about a
// second in all on an idle machine. The tries are counted rather than timed, so that a busy
// machine stretches the wait instead of cutting the tries short.
#pragma once

// Retries after the first try of a refused step.
inline constexpr int HoldRetries = 20;
// Milliseconds between two tries.
inline constexpr int HoldPauseMs = 50;

// The tries of one step so far.
struct HoldWait {
    int retries;
};

// True, after a pause, when the step may be tried again: the refusal may pass and retries are
// left.
bool WaitOutHold(HoldWait* wait, bool refusalMayPass);
