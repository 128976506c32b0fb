// The save's turn among copies of the tool wherever they run, and the sweep's respect for a save
// under way elsewhere. A copy in another Windows session, another Wine prefix or on another
// machine shares nothing with this one but the file system, so the turn and a live temporary
// file are byte-range locks, which reach every process that reaches the file: here a Unix
// process (outside Wine, under Wine) holds them as such a copy would. A copy that names the file
// by another path (a link, another letter case, the \\?\ form) takes the same turn. A lock left
// by a copy that died is no dead end, and a file system that keeps no locks saves without them.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/file_fault.h"
#include "files/save_turn.h"
#include "tests/fixtures/foreign_lock.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"
#include "tests/files/save_locks.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* OldFile = "[Screen Setup]\nScreenWidth=640\n[Multiplayer]\nColor=3\n";

// The store of the file at path with one value of the player's changed.
IniHandle ChangedStore(const std::string& path, const char* width)
{
    IniHandle handle = IniLoad(path.c_str());
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", width);
    return handle;
}

// The second copy's save: the file by its spelling, its player's change, and a pause in its turn
// (at its look) until the test lets it go on. Gives the save's result.
int SaveThatPausesInItsTurn(const std::string& spelling, void (*pause)())
{
    ClearFileFaults();
    IniHandle handle = ChangedStore(spelling, "1600");
    ArmFileFault(FileFault{FileStep::Check, 0, 0, 1, pause});
    const int result = IniSaveIfUnchanged(handle, spelling.c_str());
    IniFree(handle);
    return result;
}

#ifdef _WIN32
// The variable that asks this test program, started again, for the second copy's save:
// "SPELLING|NUMBER", the number naming the events it answers through.
constexpr const char* PausedSaveVariable = "ZORBAX_PAUSED_SAVE";

// The name of one of the paused save's events.
std::string PausedSaveEvent(const char* what, unsigned long number)
{
    return std::string("Local\\ZorbaxTest.paused.") + what + "." + std::to_string(number);
}

unsigned long PausedSaveNumber = 0;

// In the second copy, at its look: says it is in its turn and waits to be let go on.
void SayInTurnAndWait()
{
    HANDLE inTurn = OpenEventA(EVENT_MODIFY_STATE, FALSE, PausedSaveEvent("in-turn", PausedSaveNumber).c_str());
    SetEvent(inTurn);
    HANDLE goOn = OpenEventA(SYNCHRONIZE, FALSE, PausedSaveEvent("go-on", PausedSaveNumber).c_str());
    WaitForSingleObject(goOn, 60000);
}

// In the program started as the second copy: its save, before any test runs; the exit code is the
// result, 10 higher.
bool RunThePausedSaveWhenAsked()
{
    char request[4096] = "";
    if (GetEnvironmentVariableA(PausedSaveVariable, request, sizeof request) == 0) return false;
    const std::string text = request;
    const size_t bar = text.rfind('|');
    PausedSaveNumber = std::stoul(text.substr(bar + 1));
    ExitProcess(static_cast<UINT>(10 + SaveThatPausesInItsTurn(text.substr(0, bar), SayInTurnAndWait)));
}
const bool PausedSaveChild = RunThePausedSaveWhenAsked();

// The second copy as the test sees it.
struct SecondCopy {
    PROCESS_INFORMATION process{};
    HANDLE inTurn = nullptr;
    HANDLE goOn = nullptr;
};

// Starts the second copy's save by that spelling and waits until it is in its turn; false (with
// the copy let go on) when it never got there.
bool StartPausedSave(const std::string& spelling, SecondCopy* copy)
{
    static unsigned long count = 0;
    const unsigned long number = GetCurrentProcessId() * 1000ul + ++count;
    copy->inTurn = CreateEventA(nullptr, TRUE, FALSE, PausedSaveEvent("in-turn", number).c_str());
    copy->goOn = CreateEventA(nullptr, TRUE, FALSE, PausedSaveEvent("go-on", number).c_str());
    copy->process = StartThisProgramWith(PausedSaveVariable, spelling + "|" + std::to_string(number));
    if (copy->process.hProcess == nullptr) return false;
    HANDLE answers[2] = {copy->inTurn, copy->process.hProcess};
    return WaitForMultipleObjects(2, answers, FALSE, 60000) == WAIT_OBJECT_0;
}

// Lets the second copy go on and gives its save's result (99 when it did not end).
int FinishPausedSave(SecondCopy* copy)
{
    SetEvent(copy->goOn);
    DWORD code = STILL_ACTIVE;
    if (copy->process.hProcess != nullptr) {
        WaitForSingleObject(copy->process.hProcess, 60000);
        GetExitCodeProcess(copy->process.hProcess, &code);
        CloseHandle(copy->process.hProcess);
        CloseHandle(copy->process.hThread);
    }
    CloseHandle(copy->inTurn);
    CloseHandle(copy->goOn);
    return code == STILL_ACTIVE ? 99 : static_cast<int>(code) - 10;
}
#else
// The pipes of the second copy, a child process: it says it is in its turn on one and waits on
// the other.
int InTurnPipe[2] = {-1, -1};
int GoOnPipe[2] = {-1, -1};

// In the second copy, at its look: says it is in its turn and waits to be let go on.
void SayInTurnAndWait()
{
    const char word = 'y';
    char ignored = 0;
    if (write(InTurnPipe[1], &word, 1) != 1 || read(GoOnPipe[0], &ignored, 1) < 0) _exit(98);
}

// The second copy as the test sees it.
struct SecondCopy {
    pid_t child = -1;
};

bool StartPausedSave(const std::string& spelling, SecondCopy* copy)
{
    if (pipe(InTurnPipe) != 0 || pipe(GoOnPipe) != 0) {
        std::printf("no pipe for the second copy: %s\n", SystemReason(errno).c_str());
        return false;
    }
    copy->child = fork();
    if (copy->child < 0) {
        std::printf("the second copy did not start: %s\n", SystemReason(errno).c_str());
        return false;
    }
    if (copy->child == 0) {
        close(InTurnPipe[0]);
        close(GoOnPipe[1]);
        _exit(10 + SaveThatPausesInItsTurn(spelling, SayInTurnAndWait));
    }
    close(InTurnPipe[1]);
    close(GoOnPipe[0]);
    char word = 'n';
    const bool inTurn = read(InTurnPipe[0], &word, 1) == 1;
    close(InTurnPipe[0]);
    return inTurn;
}

int FinishPausedSave(SecondCopy* copy)
{
    close(GoOnPipe[1]);
    int status = 0;
    if (copy->child <= 0 || waitpid(copy->child, &status, 0) != copy->child || !WIFEXITED(status)) return 99;
    return WEXITSTATUS(status) - 10;
}
#endif

class SaveTurnTest : public SettingsTest {
protected:
    void SetUp() override
    {
        path = ScratchPath("zorbax.cfg");
        WriteFileBytes(path, OldFile);
    }
    void TearDown() override
    {
        ReleaseLockElsewhere(&lock);
        ClearFileFaults();
        HoldPausesSkipped = false;
        SettingsTest::TearDown();
    }

    // The names in the file's folder.
    std::vector<std::string> Names() const { return FolderNames(fs::path(path).parent_path().string()); }

    std::string path;
    ForeignLock lock;
};

// A copy elsewhere that has its turn holds the save up: the save waits, then fails as "in use"
// with the file untouched. Once that copy is gone without ending its turn (a crash, a power cut),
// its turn file is no dead end: the next save takes it over and removes it.
TEST_F(SaveTurnTest, ATurnHeldElsewhereIsWaitedForAndOneLeftBehindIsTakenOver)
{
    ASSERT_TRUE(HoldLockElsewhere(TurnFileOf(path), LockedByte, &lock));
    IniHandle store = ChangedStore(path, "1024");
    HoldPausesSkipped = true;
    EXPECT_EQ(IniSaveIfUnchanged(store, path.c_str()), -1);
    EXPECT_EQ(IniSaveError(), InUse) << SystemReason(IniSaveError());
    EXPECT_EQ(ReadFileBytes(path), OldFile);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zorbax.cfg", TurnFileNameOf("zorbax.cfg")}));

    ReleaseLockElsewhere(&lock);
    ASSERT_TRUE(fs::exists(TurnFileOf(path))) << "the copy that died left no turn file";
    EXPECT_EQ(IniSaveIfUnchanged(store, path.c_str()), 0) << SystemReason(IniSaveError());
    EXPECT_NE(ReadFileBytes(path).find("1024"), std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
    IniFree(store);
}

// The copy in its turn (elsewhere: its removal takes the name away at once, as another Wine
// prefix's does) ends it just as this save has opened the turn file: it removes the file, still
// locked, and lets go. The file this save opened is then nobody's turn, however freely it locks:
// the save takes the turn anew, and no other copy can take it while the save is in it.
namespace {

std::string TurnTarget;
ForeignLock* EndingHolder = nullptr;
bool OtherCopyHadTheTurn = false;

// The holder's end of its turn, as a copy ends it.
void EndTheHoldersTurn()
{
    EndTurnElsewhere(EndingHolder);
}

// Another copy's try at the turn, at the save's look.
void TryTheTurnAsAnotherCopy()
{
    HeldTurn other(TurnTarget);
    OtherCopyHadTheTurn = other.had;
}

}  // namespace

TEST_F(SaveTurnTest, ATurnFileRemovedAsItIsOpenedIsNobodysTurn)
{
    ASSERT_TRUE(HoldLockElsewhere(TurnFileOf(path), LockedByte, &lock));
    TurnTarget = path;
    EndingHolder = &lock;
    OtherCopyHadTheTurn = false;
    ArmFileFault(FileFault{FileStep::TurnLock, 0, 0, 1, EndTheHoldersTurn});
    ArmFileFault(FileFault{FileStep::Check, 0, 0, 1, TryTheTurnAsAnotherCopy});
    IniHandle store = ChangedStore(path, "1024");
    EXPECT_EQ(IniSaveIfUnchanged(store, path.c_str()), 0) << SystemReason(IniSaveError());
    IniFree(store);
    EXPECT_TRUE(FileFaultsSpent());
    EXPECT_FALSE(OtherCopyHadTheTurn) << "another copy took the turn while the save was in it";
    EXPECT_NE(ReadFileBytes(path).find("1024"), std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}

// A save under way elsewhere holds its temporary file locked and nothing else of it is seen here
// (under Wine no handle of this server has it open): the sweep leaves it. Once its save is gone,
// the file is stale and the next sweep removes it.
TEST_F(SaveTurnTest, ATemporaryFileOfASaveElsewhereIsNeverSwept)
{
    const std::string live = ScratchPath("zorbax.cfg.setup-0123456789abcdef.tmp");
    WriteFileBytes(live, "the new file of a save elsewhere");
    ASSERT_TRUE(HoldLockElsewhere(live, LockedByte, &lock));
    EXPECT_EQ(IniSave(ChangedStore(path, "1024"), path.c_str()), 0) << SystemReason(IniSaveError());
    EXPECT_EQ(ReadFileBytes(live), "the new file of a save elsewhere");

    ReleaseLockElsewhere(&lock);
    EXPECT_EQ(IniSave(ChangedStore(path, "1280"), path.c_str()), 0) << SystemReason(IniSaveError());
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}

// Every way of naming the file leads to one turn: while a second copy, in a process of its own,
// is in its turn by one spelling, a save by another waits and fails as "in use"; the second copy
// then saves. Nothing of either is left beside the file.
TEST_F(SaveTurnTest, EverySpellingOfTheFileTakesTheSameTurn)
{
    const fs::path folder = fs::path(path).parent_path();
    struct Spelling { const char* what; std::string path; };
    std::vector<Spelling> spellings = {
        {"the same path", path},
        {"with . and .. in it", (folder / ".." / folder.filename() / "." / "zorbax.cfg").string()},
    };
    const fs::path otherFolder = ScratchPath("elsewhere");
    fs::create_directories(otherFolder);
    if (MakeNotedLink(path, otherFolder / "zorbax.cfg")) {
        spellings.push_back({"a link to the file in another folder", (otherFolder / "zorbax.cfg").string()});
    }
    if (MakeNotedLink(folder, ScratchPath("linked folder"))) {
        spellings.push_back({"through a linked folder", (fs::path(ScratchPath("linked folder")) / "zorbax.cfg").string()});
    }
#ifdef _WIN32
    std::string upper = path;
    for (char& letter : upper) letter = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    spellings.push_back({"in other letters' case", upper});
    spellings.push_back({"in the \\\\?\\ form", "\\\\?\\" + fs::absolute(path).string()});
#endif
    ASSERT_GE(spellings.size(), 3u) << "no links could be made";
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(std::string("the second copy names it ") + spelling.what + ": " + spelling.path);
        WriteFileBytes(path, OldFile);
        SecondCopy second;
        ASSERT_TRUE(StartPausedSave(spelling.path, &second)) << "the second copy never had its turn";
        IniHandle store = ChangedStore(path, "1024");
        HoldPausesSkipped = true;
        EXPECT_EQ(IniSaveIfUnchanged(store, path.c_str()), -1) << "saved while the second copy had its turn";
        HoldPausesSkipped = false;
        IniFree(store);
        EXPECT_EQ(FinishPausedSave(&second), 0);
        EXPECT_NE(ReadFileBytes(path).find("1600"), std::string::npos) << ReadFileBytes(path);
        std::vector<std::string> left = Names();
        std::erase(left, "elsewhere");
        std::erase(left, "linked folder");
        EXPECT_EQ(left, std::vector<std::string>{"zorbax.cfg"});
    }
}

// A file system that keeps no locks (NFS without its lock service, some FUSE file systems) is no
// dead end: refused as not supported, the turn is saved without and the temporary file is kept
// unlocked; a refusal to lock is never taken for a taken name, and nothing is left.
TEST_F(SaveTurnTest, WithoutLocksTheSaveGoesOnAndLeavesNothing)
{
#ifdef _WIN32
    const std::vector<int> refusals = {ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION};
#else
    const std::vector<int> refusals = {ENOLCK, ENOTSUP, EOPNOTSUPP};
#endif
    for (int refusal : refusals) {
        for (FileStep step : {FileStep::Lock, FileStep::Hold}) {
            SCOPED_TRACE(SystemReason(refusal) + (step == FileStep::Lock ? " at the turn" : " at the temporary file"));
            IniHandle store = ChangedStore(path, std::to_string(1000 + refusal).c_str());
            ArmFileFault(FileFault{step, 0, refusal, 1000});
            EXPECT_EQ(IniSaveIfUnchanged(store, path.c_str()), 0) << SystemReason(IniSaveError());
            ClearFileFaults();
            IniFree(store);
            EXPECT_NE(ReadFileBytes(path).find(std::to_string(1000 + refusal)), std::string::npos);
            EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
        }
    }
}

}  // namespace
