// The stack protector's guard value of setup.exe (stack_guard.cpp), which sets it up itself
// before any protected function runs.
#pragma once

#include <cstdint>

// A new guard value with its lowest byte zero. Unforeseeable and different at every call, even
// two calls in one thread of one process from the same place: it is mixed from the processor's
// and the system's clocks as well as from the process, the thread and the addresses ASLR chose.
uint64_t NewStackGuard();
