// A checked save against every step at once: at each step of a save in turn, another program does
// one thing to zorbax.cfg (rewrites it in place, renames a new file over it, deletes it, holds it
// for writing past the save's wait, creates it where there was none, reads it) or a second copy
// of the tool runs a whole save of its own. Whatever the step and the action:
// - the file is whole: the old file, the save's, the other program's or the second copy's;
// - no finished write of the other program's is lost, with one exception, named below;
// - the result the save reports matches the file;
// - nothing is left beside it.
//
// The exception: a write that lands after the save's last look at the file and before its own
// rename (the rename's step here) is replaced, since no system offers a rename that happens only
// while the target is unchanged. A creation there is not replaced (the save's rename never
// replaces where it found no file), and a second copy of the tool never lands there: copies take
// turns from the look to the end of the rename.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/save_file.h"
#include "tests/files/save_locks.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

// The file the tool loaded, and the ones the others write.
constexpr const char* OldFile = "[Screen Setup]\nScreenWidth=640\n[Multiplayer]\nColor=3\n";
constexpr const char* OthersFile = "[Screen Setup]\nScreenWidth=800\n[Multiplayer]\nColor=5\n";

// What another program does at a step of the save.
enum class Act { RewriteInPlace, RenameOver, Delete, Hold, Create, Read, SecondCopy, TurnElsewhere, HeldThenWritten, Refused };

const char* NameOf(Act act)
{
    switch (act) {
    case Act::RewriteInPlace: return "rewrites it in place";
    case Act::RenameOver: return "renames a new file over it";
    case Act::Delete: return "deletes it";
    case Act::Hold: return "holds it for writing past the wait";
    case Act::Create: return "creates it";
    case Act::Read: return "reads it";
    case Act::SecondCopy: return "saves in a second copy of the tool";
    case Act::TurnElsewhere: return "takes the save's turn in another process, as a copy elsewhere does";
    case Act::HeldThenWritten: return "holds it for a moment, then writes it";
    case Act::Refused: return "holds it for a moment (the step is refused once)";
    }
    return "?";
}

// A step of the save as the table takes it: where it stands against the save's turn among copies
// and its rename.
struct Step {
    FileStep step;
    const char* name;
    bool inTurn;        // the save has its turn (from the look to the end of the rename)
    bool holdsFile;     // the save has the file open (Windows refuses a rename over an open file)
    bool afterRename;   // the new file is in place already
    bool withFileOnly;  // reached only when a file was there when the save began
    bool writersOut;    // the save has the file open denying writers (Windows: from its look to
                        // the rename, so that the confirmation has no gap before it)
};

// Every step of a save, in the order this system's save runs them.
const std::vector<Step> Steps = {
    {FileStep::Examine, "examine", false, false, false, false, false},
#ifdef _WIN32
    {FileStep::Resolve, "resolve", false, true, false, false, false},  // the file's path asked of its handle
#else
    {FileStep::Resolve, "resolve", false, false, false, false, false},
#endif
    {FileStep::Sweep, "sweep", false, false, false, false, false},
    {FileStep::Create, "create", false, false, false, false, false},
#ifndef _WIN32
    {FileStep::Keep, "keep", false, false, false, true, false},
#endif
    {FileStep::Write, "write", false, false, false, false, false},
    {FileStep::Sync, "sync", false, false, false, false, false},
    {FileStep::Close, "close", false, false, false, false, false},
    {FileStep::Lock, "turn", false, false, false, false, false},
#ifdef _WIN32
    {FileStep::Keep, "keep", true, false, false, true, false},
    {FileStep::Probe, "probe", true, false, false, true, false},
#endif
    {FileStep::Check, "look", true, false, false, false, false},
#ifdef _WIN32
    {FileStep::Confirm, "confirm", true, true, false, false, true},
#else
    {FileStep::Confirm, "confirm", true, false, false, false, false},
#endif
    {FileStep::Replace, "rename", true, false, false, false, false},
#ifndef _WIN32
    {FileStep::SyncFolder, "sync folder", true, false, true, false, false},
#endif
};

// What the other side did during the save; `happen` of the fault switch acts on it.
struct Other {
    std::string path;      // zorbax.cfg
    Act act;
    bool acted;
    std::string wrote;     // the bytes of a finished write of the other's ("" when none)
    bool deleted;          // the other removed the file
    std::string readSeen;  // what a reader found
    int secondResult;      // a second copy's result
    bool turnHad;          // the other process had the save's turn
#ifdef _WIN32
    HANDLE holder = INVALID_HANDLE_VALUE;
#endif
};
Other TheOther;

// The second copy's save, as its own process runs it: the file as it is now, one entry of its
// player's changed, saved checked. Gives the save's result.
int SecondCopysSave(const std::string& path)
{
    ClearFileFaults();
    IniHandle handle = -1;
    if (IniLoadIfChanged(-1, path.c_str(), &handle) == IniFileMissing) handle = IniCreate("second");
    IniWriteRaw(handle, "Second", "Copy", "2");
    return IniSaveIfUnchanged(handle, path.c_str());
}

#ifdef _WIN32
// The variable that asks this test program, started again, for the second copy's save instead
// of the tests; it holds the path.
constexpr const char* SecondCopyVariable = "ZORBAX_SECOND_COPY";

// In the program started as the second copy: its save, before any test runs; the result is the
// exit code, 10 higher.
bool RunTheSecondCopyWhenAsked()
{
    char path[4096] = "";
    if (GetEnvironmentVariableA(SecondCopyVariable, path, sizeof path) == 0) return false;
    ExitProcess(static_cast<UINT>(10 + SecondCopysSave(path)));
}
const bool SecondCopyChild = RunTheSecondCopyWhenAsked();

// Runs the second copy as a process of its own and waits for it; its save's result.
int RunSecondCopy(const std::string& path)
{
    const int code = RunThisProgramWith(SecondCopyVariable, path);
    return code < 0 ? 99 : code - 10;
}

// The variable that asks this test program, started again, to take the save's turn of a file as a
// copy of the tool elsewhere does, instead of running the tests: "PATH|NUMBER", the number naming
// the events it answers through.
constexpr const char* TurnHolderVariable = "ZORBAX_TURN_HOLDER";

// The name of one of the turn holder's events.
std::string TurnEventName(const char* what, unsigned long number)
{
    return std::string("Local\\ZorbaxTest.turn.") + what + "." + std::to_string(number);
}

// In the program started as the turn holder: one try at the turn; "had" or "missed" is said
// through its event, and a turn that was had is kept until the test says "release".
bool RunTheTurnHolderWhenAsked()
{
    char request[4096] = "";
    if (GetEnvironmentVariableA(TurnHolderVariable, request, sizeof request) == 0) return false;
    std::string text = request;
    const size_t bar = text.rfind('|');
    const unsigned long number = std::stoul(text.substr(bar + 1));
    {
        HeldTurn turn(text.substr(0, bar));
        HANDLE said = OpenEventA(EVENT_MODIFY_STATE, FALSE, TurnEventName(turn.had ? "had" : "missed", number).c_str());
        SetEvent(said);
        if (turn.had) {
            HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, TurnEventName("release", number).c_str());
            WaitForSingleObject(release, 60000);
        }
    }
    ExitProcess(0);
}
const bool TurnHolderChild = RunTheTurnHolderWhenAsked();

// The turn holder as the test sees it.
struct TurnHolder {
    PROCESS_INFORMATION process;
    HANDLE had;
    HANDLE missed;
    HANDLE release;
};
TurnHolder TheHolder;

// Starts the turn holder for the file at path and waits for its word; true when it had the turn.
bool TakeTheTurnElsewhere(const std::string& path)
{
    static unsigned long count = 0;
    const unsigned long number = GetCurrentProcessId() * 1000ul + ++count;
    TurnHolder& holder = TheHolder;
    holder.had = CreateEventA(nullptr, TRUE, FALSE, TurnEventName("had", number).c_str());
    holder.missed = CreateEventA(nullptr, TRUE, FALSE, TurnEventName("missed", number).c_str());
    holder.release = CreateEventA(nullptr, TRUE, FALSE, TurnEventName("release", number).c_str());
    holder.process = StartThisProgramWith(TurnHolderVariable, path + "|" + std::to_string(number));
    if (holder.process.hProcess == nullptr) return false;
    HANDLE answers[3] = {holder.had, holder.missed, holder.process.hProcess};
    return WaitForMultipleObjects(3, answers, FALSE, 60000) == WAIT_OBJECT_0;
}

// Lets the turn holder end its turn and waits for its end.
void EndTheTurnElsewhere()
{
    TurnHolder& holder = TheHolder;
    SetEvent(holder.release);
    if (holder.process.hProcess != nullptr) {
        WaitForSingleObject(holder.process.hProcess, 60000);
        CloseHandle(holder.process.hProcess);
        CloseHandle(holder.process.hThread);
    }
    for (HANDLE event : {holder.had, holder.missed, holder.release}) CloseHandle(event);
    holder = TurnHolder{};
}

// Opens the file for writing as a game writing it in place does, sharing it with readers only.
HANDLE HoldForWriting(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The holder's write, once it lets go: the whole file anew.
void FinishTheHeldWrite(HANDLE holder, const std::string& bytes)
{
    DWORD written = 0;
    SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
    WriteFile(holder, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    SetEndOfFile(holder);
    CloseHandle(holder);
}
#else
// Runs the second copy as a child process and waits for it; its save's result.
int RunSecondCopy(const std::string& path)
{
    pid_t child = fork();
    if (child < 0) {
        std::printf("the second copy did not start: %s\n", SystemReason(errno).c_str());
        return 99;
    }
    if (child == 0) _exit(10 + SecondCopysSave(path));
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 10 : 99;
}

// The turn holder, a child process, as the test sees it: its pid and the pipe that releases it.
struct TurnHolder {
    pid_t child = -1;
    int release = -1;
};
TurnHolder TheHolder;

// Starts a child that takes the save's turn of the file at path as a copy of the tool elsewhere
// does, keeping a turn it had until released; true when it had the turn.
bool TakeTheTurnElsewhere(const std::string& path)
{
    int said[2];
    int release[2];
    if (pipe(said) != 0 || pipe(release) != 0) {
        std::printf("no pipe for the turn holder: %s\n", SystemReason(errno).c_str());
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::printf("the turn holder did not start: %s\n", SystemReason(errno).c_str());
        return false;
    }
    if (child == 0) {
        close(said[0]);
        close(release[1]);
        {
            HeldTurn turn(path);
            const char word = turn.had ? 'y' : 'n';
            if (write(said[1], &word, 1) != 1) _exit(1);
            char ignored = 0;
            if (turn.had && read(release[0], &ignored, 1) < 0) _exit(1);
        }
        _exit(0);
    }
    close(said[1]);
    close(release[0]);
    char word = 'n';
    const bool heard = read(said[0], &word, 1) == 1;
    close(said[0]);
    TheHolder = TurnHolder{child, release[1]};
    return heard && word == 'y';
}

// Lets the turn holder end its turn and waits for its end.
void EndTheTurnElsewhere()
{
    if (TheHolder.release >= 0) close(TheHolder.release);
    if (TheHolder.child > 0) waitpid(TheHolder.child, nullptr, 0);
    TheHolder = TurnHolder{};
}
#endif

// Renames a finished file over zorbax.cfg, as a program that writes its files safely does; false
// when the system refused (Windows, while the save has the file open), and then the program's
// own file is gone again.
bool RenameOver(const std::string& path, const std::string& bytes)
{
    const std::string side = path + ".game";
    WriteFileBytes(side, bytes);
#ifdef _WIN32
    const bool renamed = MoveFileExA(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool renamed = std::rename(side.c_str(), path.c_str()) == 0;
#endif
    if (!renamed) fs::remove(side);
    return renamed;
}

// Writes the file in place as another program does; false when the system refused it (Windows,
// while the save has the file open denying writers).
bool WriteIfAllowed(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

// The other's action, at the moment the fault switch names.
void ActNow()
{
    Other& other = TheOther;
    other.acted = true;
    switch (other.act) {
    case Act::RewriteInPlace:
    case Act::Create:
        if (WriteIfAllowed(other.path, OthersFile)) other.wrote = OthersFile;
        break;
    case Act::RenameOver:
        if (RenameOver(other.path, OthersFile)) other.wrote = OthersFile;
        break;
    case Act::Delete:
        fs::remove(other.path);
        other.deleted = true;
        break;
    case Act::Hold:
#ifdef _WIN32
        other.holder = HoldForWriting(other.path);
#endif
        break;
    case Act::Read:
        other.readSeen = ReadFileBytes(other.path);
        break;
    case Act::SecondCopy:
        other.secondResult = RunSecondCopy(other.path);
        if (other.secondResult == 0) other.wrote = ReadFileBytes(other.path);
        break;
    case Act::TurnElsewhere:
        other.turnHad = TakeTheTurnElsewhere(other.path);
        break;
    case Act::HeldThenWritten:
        // The step itself is refused as by a holder that passes (the fault's error); the write
        // lands while the save waits to try it again.
        if (WriteIfAllowed(other.path, OthersFile)) other.wrote = OthersFile;
        break;
    case Act::Refused:  // the step's own error does it
        break;
    }
}

class SaveStepsTest : public SettingsTest {
protected:
    void TearDown() override
    {
        ClearFileFaults();
        SettingsTest::TearDown();
    }

    // Runs one cell: the save of the tool's store (loaded from the old file, or a first save when
    // there is none) with the action at the step, then the four checks.
    void RunCell(const Step& step, Act act, bool fileBefore)
    {
        SCOPED_TRACE(std::string("at ") + step.name + ", another program " + NameOf(act));
        const std::string folder = ScratchPath(std::string("cell ") + step.name + " " + std::to_string(int(act)));
        fs::create_directories(folder);
        const std::string path = (fs::path(folder) / "zorbax.cfg").string();
        const std::string reference = (fs::path(folder) / "reference.cfg").string();

        if (fileBefore) WriteFileBytes(path, OldFile);
        // The tool's store: the old file loaded (or, for a first save, parsed) and one value changed.
        auto toolsStore = [&] {
            IniHandle handle = fileBefore ? IniLoad(path.c_str()) : ParseQuietly(OldFile);
            IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
            return handle;
        };
        IniHandle model = toolsStore();
        ASSERT_EQ(IniSave(model, reference.c_str()), 0);
        IniFree(model);
        const std::string ours = ReadFileBytes(reference);
        fs::remove(reference);
        IniHandle store = toolsStore();

        TheOther = Other{};
        TheOther.path = path;
        TheOther.act = act;
        ArmFileFault(FileFault{step.step, 0, act == Act::HeldThenWritten ? InUse : 0, 1, ActNow});
        HoldPausesSkipped = act == Act::TurnElsewhere || act == Act::HeldThenWritten;
        const int result = IniSaveIfUnchanged(store, path.c_str());
        const int error = IniSaveError();
        HoldPausesSkipped = false;
        ClearFileFaults();
        IniFree(store);
        if (act == Act::TurnElsewhere) EndTheTurnElsewhere();
#ifdef _WIN32
        if (act == Act::Hold && TheOther.holder != INVALID_HANDLE_VALUE && TheOther.holder != nullptr) {
            FinishTheHeldWrite(TheOther.holder, OthersFile);
            TheOther.wrote = OthersFile;
        }
#endif
        const Other& other = TheOther;
        ASSERT_TRUE(other.acted) << "the step was never reached";
        const bool present = fs::exists(path);
        const std::string now = ReadFileBytes(path);

        // The file is whole.
        const std::string old = fileBefore ? std::string(OldFile) : std::string();
        EXPECT_TRUE(!present || now == ours || now == old || now == other.wrote) << "the file is " << now;

        // No finished write of the other's is lost, but in the window between the look and the
        // rename, which only an action of another program's at the rename's step can reach.
        const bool excused = step.step == FileStep::Replace &&
                             (act == Act::RewriteInPlace || act == Act::RenameOver || act == Act::Delete);
        if (!other.wrote.empty() && !excused) {
            EXPECT_EQ(now, other.wrote) << "the other's finished write is lost";
        }
        if (excused && present && now == ours && !other.wrote.empty()) {
            std::printf("[   NOTE   ] at %s, a write that %s is replaced (between the look and the rename)\n",
                        step.name, NameOf(act));
        }

        // The result matches the file.
        if (result == 0) {
            EXPECT_TRUE(now == ours || (step.afterRename && (now == other.wrote || other.deleted)))
                << "saved, but the file is " << now;
        } else {
            EXPECT_NE(now, ours) << "result " << result << ", but the file is the save's";
            EXPECT_TRUE(result == 1 || result == -1) << result;
            if (result == 1) {
                EXPECT_EQ(error, InUse);
            }
        }
        if (act == Act::Delete && !present && !step.afterRename) {
            EXPECT_NE(result, 0) << "saved, but the file is gone";
        }

        // What each action must come to.
        switch (act) {
        case Act::Read:
            EXPECT_TRUE(other.readSeen == old || other.readSeen == ours) << "a reader found " << other.readSeen;
            break;
        case Act::Create:
            EXPECT_EQ(result, step.afterRename ? 0 : 1) << "a file created during a first save is the other's";
            break;
        case Act::Hold:
            if (step.writersOut) {
                EXPECT_EQ(result, 0) << "held for writing while the save kept writers out";
            } else {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(error, InUse);
            }
            break;
        case Act::TurnElsewhere:
            // Before its turn the save waits for the other's turn and gives up; in its turn the
            // other cannot have one.
            EXPECT_EQ(other.turnHad, !step.inTurn) << "the other process had the turn: " << other.turnHad;
            EXPECT_EQ(result, step.inTurn ? 0 : -1);
            if (!step.inTurn) {
                EXPECT_EQ(error, InUse);
            }
            break;
        case Act::RewriteInPlace:
            if (step.writersOut) {
                EXPECT_TRUE(other.wrote.empty()) << "written in place while the save kept writers out";
            }
            break;
        case Act::RenameOver:
            if (step.holdsFile) {
                EXPECT_TRUE(other.wrote.empty()) << "renamed over a file the save has open";
            }
            break;
        case Act::SecondCopy:
            if (step.inTurn || step.holdsFile) {
                EXPECT_EQ(other.secondResult, -1) << "the second copy saved while the save had its turn or the file open";
                EXPECT_EQ(result, 0);
            } else {
                EXPECT_EQ(other.secondResult, 0);
                EXPECT_EQ(result, 1);
            }
            break;
        default:
            break;
        }

        // Nothing is left beside it.
        EXPECT_EQ(FolderNames(folder), present ? std::vector<std::string>{"zorbax.cfg"} : std::vector<std::string>{});
    }
};

TEST_F(SaveStepsTest, EveryStepAgainstEveryActionOfAnotherProgram)
{
    std::vector<Act> acts = {Act::RewriteInPlace, Act::RenameOver, Act::Delete,        Act::Read,
                             Act::SecondCopy,     Act::TurnElsewhere, Act::HeldThenWritten};
#ifdef _WIN32
    // A hold stops nobody elsewhere: POSIX systems have no locks that writers must respect.
    acts.push_back(Act::Hold);
#endif
    for (const Step& step : Steps) {
        for (Act act : acts) RunCell(step, act, true);
        if (!step.withFileOnly) RunCell(step, Act::Create, false);
    }
}

// Two actions of others in one save: the first at one step, the second at the same step or a
// later one. The same four checks hold, with the model of what the others left: the bytes of
// their last finished write (none once one of them removed the file), which the save must never
// replace unless that write landed at the rename's own step.
struct PairCell {
    std::string path;
    Act acts[2];
    FileStep steps[2];
    std::string lastWrite;     // the others' last finished write, "" when none or removed since
    bool lastWriteExcused;     // it landed at the rename's step, after the save's last look
    bool changedAfterRename;   // an action after the rename changed or removed the new file
    bool acted[2];
#ifdef _WIN32
    HANDLE holder = INVALID_HANDLE_VALUE;
    int holderAct = -1;
#endif
};
PairCell ThePair;

// What each of the two writes puts in the file, so that the two are told apart.
constexpr const char* PairBytes[2] = {OthersFile, "[Screen Setup]\nScreenWidth=720\n[Multiplayer]\nColor=7\n"};

// True when one of the cell's actions refuses the step for a moment.
bool RefusedAt(const PairCell& cell, FileStep step)
{
    return (cell.acts[0] == Act::Refused && cell.steps[0] == step) || (cell.acts[1] == Act::Refused && cell.steps[1] == step);
}

// Notes a finished write of the others at a step. One at the rename's step is excused, unless
// that rename was refused and tried again: the try again looks at the file first.
void NoteWrite(PairCell& cell, const std::string& bytes, FileStep step)
{
    cell.lastWrite = bytes;
    cell.lastWriteExcused = step == FileStep::Replace && !RefusedAt(cell, FileStep::Replace);
    cell.changedAfterRename = cell.changedAfterRename || step == FileStep::SyncFolder;
}

// The action of the pair's index, at the moment the fault switch names.
void PerformPairAct(int index)
{
    PairCell& cell = ThePair;
    const FileStep step = cell.steps[index];
    cell.acted[index] = true;
    switch (cell.acts[index]) {
    case Act::RewriteInPlace:
        if (WriteIfAllowed(cell.path, PairBytes[index])) NoteWrite(cell, PairBytes[index], step);
        break;
    case Act::Create:
        if (!fs::exists(cell.path) && WriteIfAllowed(cell.path, PairBytes[index])) NoteWrite(cell, PairBytes[index], step);
        break;
    case Act::RenameOver:
        if (RenameOver(cell.path, PairBytes[index])) NoteWrite(cell, PairBytes[index], step);
        break;
    case Act::Delete: {
        std::error_code failed;
        if (fs::remove(cell.path, failed)) {
            cell.lastWrite.clear();
            cell.changedAfterRename = cell.changedAfterRename || step == FileStep::SyncFolder;
        }
        break;
    }
    case Act::SecondCopy:
        if (RunSecondCopy(cell.path) == 0) NoteWrite(cell, ReadFileBytes(cell.path), step);
        break;
    case Act::Hold:
#ifdef _WIN32
        if (cell.holder == INVALID_HANDLE_VALUE) {
            cell.holder = HoldForWriting(cell.path);
            cell.holderAct = index;
        }
#endif
        break;
    default:  // a refusal that passes: the step's own error, nothing else
        break;
    }
}

void PerformFirst() { PerformPairAct(0); }
void PerformSecond() { PerformPairAct(1); }
void PerformBoth()
{
    PerformPairAct(0);
    PerformPairAct(1);
}

// The error a pair's fault gives at its step: a passing refusal for that action, none otherwise.
int PairFaultError(Act act)
{
    return act == Act::Refused ? InUse : 0;
}

// The cells of the pair table that ran, and how long they took (printed as a note).
int PairCellsRun = 0;

class SaveStepPairsTest : public SettingsTest {
protected:
    void TearDown() override
    {
        if (!pairFolder.empty()) fs::remove_all(pairFolder);
        ClearFileFaults();
        HoldPausesSkipped = false;
        SettingsTest::TearDown();
    }

    // One cell: the tool's save of the old file with one value changed, the two actions at their
    // steps, then the four checks.
    void RunPairCell(const Step& first, Act firstAct, const Step& second, Act secondAct, const std::string& ours)
    {
        SCOPED_TRACE(std::string("another program ") + NameOf(firstAct) + " at " + first.name + ", then " +
                     NameOf(secondAct) + " at " + second.name);
        ++PairCellsRun;
        const std::string folder = PairFolder();
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string path = (fs::path(folder) / "zorbax.cfg").string();
        WriteFileBytes(path, OldFile);
        IniHandle store = IniLoad(path.c_str());
        IniWriteRaw(store, "Screen Setup", "ScreenWidth", "1024");

        ThePair = PairCell{};
        ThePair.path = path;
        ThePair.acts[0] = firstAct;
        ThePair.acts[1] = secondAct;
        ThePair.steps[0] = first.step;
        ThePair.steps[1] = second.step;
        if (first.step == second.step) {
            const int error = PairFaultError(firstAct) != 0 ? PairFaultError(firstAct) : PairFaultError(secondAct);
            ArmFileFault(FileFault{first.step, 0, error, 1, PerformBoth});
        } else {
            ArmFileFault(FileFault{first.step, 0, PairFaultError(firstAct), 1, PerformFirst});
            ArmFileFault(FileFault{second.step, 0, PairFaultError(secondAct), 1, PerformSecond});
        }
        HoldPausesSkipped = true;
        const int result = IniSaveIfUnchanged(store, path.c_str());
        const int error = IniSaveError();
        HoldPausesSkipped = false;
        ClearFileFaults();
        IniFree(store);
        PairCell& cell = ThePair;
#ifdef _WIN32
        if (cell.holder != INVALID_HANDLE_VALUE && cell.holder != nullptr) {
            // Wine lets a file being deleted be opened: a write into it is a write into nothing.
            const bool stillThere = fs::exists(path);
            FinishTheHeldWrite(cell.holder, PairBytes[cell.holderAct]);
            if (stillThere) NoteWrite(cell, PairBytes[cell.holderAct], FileStep::None);
        }
#endif
        ASSERT_TRUE(cell.acted[0]) << "the first step was never reached";
        const bool present = fs::exists(path);
        const std::string now = ReadFileBytes(path);

        // The file is whole: the old file, the save's, one of the others' writes or the second
        // copy's save.
        EXPECT_TRUE(!present || now == ours || now == OldFile || now == PairBytes[0] || now == PairBytes[1] ||
                    now.find("Copy = 2") != std::string::npos)
            << "the file is " << now;
        // The others' last finished write is kept, but for one that landed at the rename's step.
        if (!cell.lastWrite.empty() && !cell.lastWriteExcused) {
            EXPECT_EQ(now, cell.lastWrite) << "the others' last finished write is lost";
        }
        // The result matches the file.
        if (result == 0) {
            EXPECT_TRUE(now == ours || cell.changedAfterRename) << "saved, but the file is " << now;
        } else {
            EXPECT_NE(now, ours) << "result " << result << ", but the file is the save's";
            EXPECT_TRUE(result == 1 || result == -1) << result;
            if (result == 1) {
                EXPECT_EQ(error, InUse);
            }
        }
        // Nothing is left beside it.
        EXPECT_EQ(FolderNames(folder), present ? std::vector<std::string>{"zorbax.cfg"} : std::vector<std::string>{});
    }

    // The folder of a cell: in memory where the system has such a folder, since the cells are many
    // and what they check is the order of the steps, not what reaches the disk.
    std::string PairFolder()
    {
#ifndef _WIN32
        if (fs::is_directory("/dev/shm")) {
            pairFolder = "/dev/shm/zorbax-pairs-" + std::to_string(getpid());
            return pairFolder;
        }
#endif
        return ScratchPath("pair");
    }

    // The save's own file, as it writes it.
    std::string OursOnce()
    {
        const std::string reference = ScratchPath("reference.cfg");
        WriteFileBytes(reference, OldFile);
        IniHandle model = IniLoad(reference.c_str());
        IniWriteRaw(model, "Screen Setup", "ScreenWidth", "1024");
        EXPECT_EQ(IniSave(model, reference.c_str()), 0);
        IniFree(model);
        const std::string ours = ReadFileBytes(reference);
        fs::remove(reference);
        return ours;
    }

    // Runs every pair of the steps given (the second at the first one's step or later) and of the
    // actions, and prints how many cells ran and how long they took.
    void RunPairs(const std::vector<Act>& firstActs, const std::vector<Act>& secondActs,
                  bool (*wanted)(const Step&, Act, const Step&, Act))
    {
        const std::string ours = OursOnce();
        const auto start = std::chrono::steady_clock::now();
        const int before = PairCellsRun;
        for (size_t i = 0; i < Steps.size(); ++i) {
            for (size_t j = i; j < Steps.size(); ++j) {
                for (Act a : firstActs) {
                    for (Act b : secondActs) {
                        if (wanted(Steps[i], a, Steps[j], b)) RunPairCell(Steps[i], a, Steps[j], b, ours);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[   NOTE   ] %d cells of two actions in %.1f s\n", PairCellsRun - before, seconds);
    }

    std::string pairFolder;
};

// The actions a pair is made of: every action of the single table that changes or holds the
// file, a second copy's save, and a refusal of the step that passes (a scanner's moment).
#ifdef _WIN32
const std::vector<Act> PairActs = {Act::RewriteInPlace, Act::RenameOver, Act::Delete, Act::Create,
                                   Act::SecondCopy,     Act::Hold,       Act::Refused};
#else
const std::vector<Act> PairActs = {Act::RewriteInPlace, Act::RenameOver, Act::Delete,
                                   Act::Create,         Act::SecondCopy, Act::Refused};
#endif

// Every pair: natively all of them (13 steps, 6 actions: 3,276 cells, about 12 s of processor
// time, a minute on a busy machine); under Wine the pairs of the steps from the turn on, where
// Windows has what POSIX systems have not (a hold that keeps the save out, the in-use probe, the
// attributes, the look that keeps writers out), with every action but a second copy's save, which
// takes a process start of its own there and is in the single table (6 steps, 6 actions: 756
// cells, about 20 s).
bool PairWanted(const Step& first, Act a, const Step& second, Act b)
{
#ifdef _WIN32
    (void)second;
    return (first.inTurn || first.step == FileStep::Lock) && a != Act::SecondCopy && b != Act::SecondCopy;
#else
    (void)first, (void)a, (void)second, (void)b;
    return true;
#endif
}

TEST_F(SaveStepPairsTest, EveryPairOfStepsAgainstEveryPairOfActions)
{
    RunPairs(PairActs, PairActs, PairWanted);
}

#ifndef _WIN32
// Between the actions of the table, a reader could find no file only inside one system call. The
// folder's own record of what happened to its names shows that none happens: in a save over the
// file and in a first save, the name zorbax.cfg is never removed or renamed away, it only ever
// gets the new file (a rename onto it, or a new name for a file where there was none).
TEST_F(SaveStepsTest, TheFilesNameNeverLeadsToNothing)
{
    const std::string folder = ScratchPath("watched");
    fs::create_directories(folder);
    const std::string path = (fs::path(folder) / "zorbax.cfg").string();
    for (bool fileBefore : {true, false}) {
        SCOPED_TRACE(fileBefore ? "over the file" : "a first save");
        if (fileBefore) {
            WriteFileBytes(path, OldFile);
        } else {
            fs::remove(path);
        }
        IniHandle handle = fileBefore ? IniLoad(path.c_str()) : ParseQuietly(OldFile);
        IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO), 0);
        ASSERT_EQ(IniSaveIfUnchanged(handle, path.c_str()), 0);
        IniFree(handle);
        alignas(inotify_event) char events[64 * 1024];
        const ssize_t length = read(watch, events, sizeof events);
        close(watch);
        ASSERT_GT(length, 0);
        bool arrived = false;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || std::string(event->name) != "zorbax.cfg") continue;
            EXPECT_EQ(event->mask & (IN_DELETE | IN_MOVED_FROM), 0u) << "zorbax.cfg was taken away";
            arrived = arrived || (event->mask & (IN_MOVED_TO | IN_CREATE)) != 0;
        }
        EXPECT_TRUE(arrived) << "the new file never arrived under the name";
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"zorbax.cfg"});
    }
}
#endif

}  // namespace
