// The stack protector's guard value and its failure routines, for setup.exe alone.
//
// The compiler's support library sets the guard up before the program starts by acquiring a
// cryptographic provider, which loads the system's crypto libraries (a provider DLL among them)
// before WinMain can limit where libraries come from, and costs as much start-up time as a whole
// library import. So the program has its own, as Windows programs set their stack cookies up: a
// value mixed from the processor's time stamp counter, the performance counter, the system time,
// the process and thread numbers and the addresses ASLR chose for the stack and the image, set by
// a constructor before any protected function runs. The checked string functions of the
// support library stop the program here too.
#include "app/stack_guard.h"

#include <windows.h>
#include <x86intrin.h>

extern "C" {
// Read by every protected function at its start and compared at its end.
void* __stack_chk_guard = nullptr;
[[noreturn]] void __stack_chk_fail();
[[noreturn]] void __stack_chk_fail_local();
[[noreturn]] void __chk_fail();
}

namespace {

// Mixes value into state so that every bit of either moves about half the bits of the result
// (the finaliser of splitmix64).
constexpr uint64_t Mix(uint64_t state, uint64_t value)
{
    uint64_t z = state ^ value;
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

// Its lowest byte is zero, so that a string overrun that reaches it ends there and cannot copy
// it out or past it. Kept out of line: calls from one place then share one frame address, and
// the clocks alone set their values apart.
[[gnu::no_stack_protector, gnu::noinline]] uint64_t NewStackGuard()
{
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    uint64_t guard = Mix(0, __rdtsc());
    guard = Mix(guard, static_cast<uint64_t>(counter.QuadPart));
    guard = Mix(guard, (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    guard = Mix(guard, (static_cast<uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId());
    guard = Mix(guard, reinterpret_cast<uintptr_t>(&counter));
    guard = Mix(guard, reinterpret_cast<uintptr_t>(&__stack_chk_guard));
    guard = Mix(guard, __rdtsc());
    return guard & ~uint64_t{0xFF};
}

namespace {

// Run by the start-up code with the other constructors, before WinMain.
[[gnu::constructor, gnu::no_stack_protector]] void SetUpStackGuard()
{
    __stack_chk_guard = reinterpret_cast<void*>(NewStackGuard());
}

// Ends the process at once: its memory can no longer be trusted, so nothing of it may run.
[[noreturn]] void StopOverrun()
{
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}

}  // namespace

// A protected function found its stack frame overwritten.
void __stack_chk_fail()
{
    StopOverrun();
}

void __stack_chk_fail_local()
{
    StopOverrun();
}

// A checked string or memory function was asked to write past its buffer.
void __chk_fail()
{
    StopOverrun();
}
