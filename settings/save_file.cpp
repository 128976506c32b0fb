// The file side of a save, in the order its steps run. The new text goes to a temporary file
// that this save creates exclusively beside the target, so that no file of anybody else's is
// ever truncated, followed or removed; once it is on the disk it takes the target's place in one
// step. The system calls of each step are in save_file_windows.cpp and save_file_posix.cpp.
#include "settings/save_file.h"

#include <chrono>
#include <thread>

#include "settings/save_file_system.h"
#include "settings/settings.h"

SaveFault IniSaveFaults[SaveFaultSlots] = {};
int SaveErrorCode = 0;

namespace {

// How many temporary names a save tries before it gives up on a folder full of them.
constexpr int TemporaryNameTries = 64;
// How long a save waits between tries while another program holds the file, and how long in all.
constexpr auto HoldWait = std::chrono::milliseconds(50);
constexpr auto HoldLimit = std::chrono::milliseconds(1000);

// Records the error of the step that failed first in this save; always false.
bool Fail(int error)
{
    if (SaveErrorCode == 0) {
        SaveErrorCode = error != 0 ? error : GenericWriteFault();
    }
    return false;
}

// Fails with error unless it is 0.
bool Succeeded(int error)
{
    return error == 0 || Fail(error);
}

// Clears the system's error before a step, so that a failure without a cause of its own is not
// blamed on something earlier.
void ClearSystemError()
{
    SetSystemError(0);
}

// Creates the temporary file under the first free name; false when none could be created.
bool CreateTemporary(SaveFile* save)
{
    int error = 0;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        error = CreateTemporaryFile(save, attempt);
        if (error == 0) {
            return true;
        }
        if (!NameWasTaken(error)) {
            break;
        }
    }
    return Fail(error);
}

// Pushes the stream's buffer to the system.
bool FlushStream(FILE* stream)
{
    ClearSystemError();
    if (int error = InjectedFault(SaveStep::Flush)) {
        return Fail(error);
    }
    return (std::fflush(stream) == 0 && std::ferror(stream) == 0) || Fail(SystemError());
}

// Asks the system to put the file's bytes on the disk before it takes the target's place.
bool SyncStream(FILE* stream)
{
    ClearSystemError();
    return Succeeded(SyncToDisk(stream));
}

// Closes the stream whatever happens; false when the close failed.
bool CloseStream(FILE* stream)
{
    ClearSystemError();
    if (std::fclose(stream) != 0) {
        return Fail(SystemError());
    }
    return Succeeded(InjectedFault(SaveStep::Close));
}

// Puts the temporary file in the target's place; while another program holds either file for a
// moment, tries again after a short wait, for up to about a second in all.
bool PutTemporaryInPlace(SaveFile* save)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        ClearSystemError();
        int error = PutInPlace(save);
        if (error == 0) {
            return true;
        }
        if (!RefusalMayPass(save, error) || std::chrono::steady_clock::now() - start + HoldWait > HoldLimit) {
            return Fail(error);
        }
        std::this_thread::sleep_for(HoldWait);
    }
}

// Ends the save's use of its site.
void EndSave(SaveFile* save)
{
    CloseSaveSite(save);
    save->site = nullptr;
}

}  // namespace

int InjectedFault(SaveStep step)
{
    for (SaveFault& fault : IniSaveFaults) {
        if (fault.step != step) {
            continue;
        }
        if (fault.passes > 0) {
            --fault.passes;
            return 0;
        }
        int error = fault.error != 0 ? fault.error : GenericWriteFault();
        if (--fault.times <= 0) {
            fault = SaveFault{SaveStep::None, 0, 0, 0};
        }
        SetSystemError(error);
        return error;
    }
    return 0;
}

void ArmSaveFault(SaveFault fault)
{
    for (SaveFault& slot : IniSaveFaults) {
        if (slot.step == SaveStep::None) {
            slot = fault;
            return;
        }
    }
}

void ClearSaveFaults()
{
    for (SaveFault& slot : IniSaveFaults) {
        slot = SaveFault{SaveStep::None, 0, 0, 0};
    }
}

bool SaveFaultsSpent()
{
    for (const SaveFault& slot : IniSaveFaults) {
        if (slot.step != SaveStep::None) {
            return false;
        }
    }
    return true;
}

bool BeginSaveFile(SaveFile* save, const char* target)
{
    save->stream = nullptr;
    save->site = nullptr;
    save->targetExists = false;
    save->targetLost = false;
    save->written = EmptyFingerprint();
    ClearSystemError();
    if (Succeeded(OpenSaveSite(save, target)) && CreateTemporary(save)) {
        return true;
    }
    EndSave(save);
    return false;
}

bool WriteSaveBytes(SaveFile* save, const char* bytes, size_t count)
{
    ClearSystemError();
    if (int error = InjectedFault(SaveStep::Write)) {
        return Fail(error);
    }
    if (std::fwrite(bytes, 1, count, save->stream) != count) {
        return Fail(SystemError());
    }
    AddToFingerprint(&save->written, bytes, count);
    return true;
}

bool FinishSaveFile(SaveFile* save)
{
    bool done = FlushStream(save->stream) && SyncStream(save->stream);
    done = CloseStream(save->stream) && done;
    save->stream = nullptr;
    done = done && PutTemporaryInPlace(save);
    if (!done && !save->targetLost) {
        RemoveTemporaryFile(save);
    }
    EndSave(save);
    return done;
}

void AbandonSaveFile(SaveFile* save)
{
    if (save->stream != nullptr) {
        std::fclose(save->stream);
        save->stream = nullptr;
    }
    RemoveTemporaryFile(save);
    EndSave(save);
}
