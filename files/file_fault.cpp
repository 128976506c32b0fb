// The fault switch of the store's file access; see file_fault.h. The system's error of a fault
// is set as a failing call would set it, and a fault that ends the process ends it at once, as
// End task does: nothing is flushed and nothing is cleaned up.
#include "files/file_fault.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include <cerrno>
#include <unistd.h>
#endif

FileFault IniFileFaults[FileFaultSlots] = {};
bool PathLimitChecked = false;
bool HoldPausesSkipped = false;

namespace {

// A write fault: the error of a fault armed without one.
int GenericFault()
{
#ifdef _WIN32
    return ERROR_WRITE_FAULT;
#else
    return EIO;
#endif
}

// Sets the system's error as the failing call would have.
void SetFaultError(int error)
{
#ifdef _WIN32
    SetLastError(static_cast<DWORD>(error));
#else
    errno = error;
#endif
}

// Ends the process on the spot with FaultExitCode.
[[noreturn]] void EndProcessNow()
{
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), FaultExitCode);
#endif
    _exit(FaultExitCode);
}

// Takes one firing off the fault, disarming it after its last.
void CountFiring(FileFault& fault)
{
    if (--fault.times <= 0) {
        fault = FileFault{FileStep::None, 0, 0, 0};
    }
}

}  // namespace

int InjectedFault(FileStep step)
{
    for (FileFault& fault : IniFileFaults) {
        if (fault.step != step) {
            continue;
        }
        if (fault.passes > 0) {
            --fault.passes;
            return 0;
        }
        if (fault.error == FaultEndsProcess) {
            EndProcessNow();
        }
        void (*happen)() = fault.happen;
        int error = fault.error != 0 || happen != nullptr ? fault.error : GenericFault();
        CountFiring(fault);
        if (happen != nullptr) {
            happen();
        }
        if (error != 0) {
            SetFaultError(error);
        }
        return error;
    }
    return 0;
}

void ArmFileFault(FileFault fault)
{
    for (FileFault& slot : IniFileFaults) {
        if (slot.step == FileStep::None) {
            slot = fault;
            return;
        }
    }
}

void ClearFileFaults()
{
    for (FileFault& slot : IniFileFaults) {
        slot = FileFault{FileStep::None, 0, 0, 0};
    }
}

bool FileFaultsSpent()
{
    for (const FileFault& slot : IniFileFaults) {
        if (slot.step != FileStep::None) {
            return false;
        }
    }
    return true;
}

#ifdef _WIN32
int PathRefused(const wchar_t* path)
{
    if (!PathLimitChecked || path == nullptr || std::wcslen(path) < MAX_PATH || std::wcsncmp(path, L"\\\\?\\", 4) == 0) {
        return 0;
    }
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return ERROR_FILENAME_EXCED_RANGE;
}

int InjectedFault(FileStep step, const wchar_t* path)
{
    if (int error = PathRefused(path)) {
        return error;
    }
    return InjectedFault(step);
}
#endif
