// Saves while something else happens at the same moment: the process killed at any step of a
// save, temporary files that killed saves left, another program writing the file while it is
// read or while a save is under way.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/file_fault.h"
#include "files/hold_wait.h"
#include "files/save_file.h"
#include "files/save_sweep.h"
#include "tests/fixtures/links_and_mounts.h"
#include "tests/fixtures/noted_links_and_mounts.h"
#include "tests/files/save_locks.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

// The file as another program leaves it, and where: what the fault switch's `happen` writes.
std::string OtherProgramsPath;
std::string OtherProgramsBytes = "[Network]\nPort = 2600\n";

// Another program's finished write of the file, at the moment the fault switch names.
void AnotherProgramWrites()
{
    WriteFileBytes(OtherProgramsPath, OtherProgramsBytes);
}

// Another program removes the file.
void AnotherProgramRemoves()
{
    fs::remove(OtherProgramsPath);
}

// Another program rewrites the file in place with bytes of the same length and puts its write time
// back; whether the system let it write is noted.
bool RewriteKeepingTimeLanded = false;
void AnotherProgramRewritesKeepingItsTime()
{
#ifdef _WIN32
    RewriteKeepingTimeLanded = false;
    HANDLE file = CreateFileA(OtherProgramsPath.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME written{};
    GetFileTime(file, nullptr, nullptr, &written);
    DWORD count = 0;
    RewriteKeepingTimeLanded = WriteFile(file, OtherProgramsBytes.data(), static_cast<DWORD>(OtherProgramsBytes.size()),
                                         &count, nullptr) && count == OtherProgramsBytes.size();
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
#else
    struct stat before;
    stat(OtherProgramsPath.c_str(), &before);
    const int file = open(OtherProgramsPath.c_str(), O_WRONLY);
    RewriteKeepingTimeLanded = file >= 0 && write(file, OtherProgramsBytes.data(), OtherProgramsBytes.size()) ==
                                                static_cast<ssize_t>(OtherProgramsBytes.size());
    if (file >= 0) close(file);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, OtherProgramsPath.c_str(), times, 0);
#endif
}

// The names in the file's folder while the save is under way, taken at the fault switch's call.
std::vector<std::string> NamesDuringTheSave;
void NoteTheNamesInTheFolder()
{
    NamesDuringTheSave = FolderNames(fs::path(OtherProgramsPath).parent_path().string());
}

// A temporary file of a save under way, held locked as that save holds it.
struct HeldFile {
    explicit HeldFile(const std::string& path) : written((WriteFileBytes(path, "a save under way"), true)), lock(path) {}
    bool written;
    LockedFile lock;
};

class SaveTogetherTest : public SettingsTest {
protected:
    void SetUp() override
    {
        path = ScratchPath("zorbax.cfg");
        OtherProgramsPath = path;
        OtherProgramsBytes = "[Network]\nPort = 2600\n";
    }
    void TearDown() override
    {
        ClearFileFaults();
        SettingsTest::TearDown();
    }

    // The names in the file's folder.
    std::vector<std::string> Names() const { return FolderNames(fs::path(path).parent_path().string()); }

    std::string path;
};

// The old file of a player: game sections around the tool's, written by hand (so every save
// changes its bytes).
constexpr const char* OldFile = "[Screen Setup]\nScreenWidth=640\n[Multiplayer]\nColor=3\n";

// A store of the old file with a change and enough added sections that the text takes several
// writes.
IniHandle ChangedStore(const std::string& path)
{
    IniHandle handle = IniLoad(path.c_str());
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
    const std::string value(1000, 'g');
    for (size_t section = 0; section * value.size() < 2 * SaveWriteBytes; ++section) {
        IniWriteRaw(handle, ("Game " + std::to_string(section)).c_str(), "Data", value.c_str());
    }
    return handle;
}

// True when the name is one of a save's temporary files of zorbax.cfg.
bool IsTemporaryName(const std::string& name)
{
    static const std::regex pattern("zorbax\\.cfg\\.setup-[0-9a-f]{16}\\.tmp");
    return std::regex_match(name, pattern);
}

// True when another save's sweep could take the file at path away now: its lock could be had.
bool SweepCouldTake(const std::string& path)
{
    return LockCouldBeHad(path);
}

// How many of the save's temporary files a sweep could take away at the moment of the rename.
int TemporariesASweepCouldTake = -1;
void LookWhetherASweepCouldTakeTheTemporaryFile()
{
    TemporariesASweepCouldTake = 0;
    const fs::path folder = fs::path(OtherProgramsPath).parent_path();
    for (const std::string& name : FolderNames(folder.string())) {
        if (IsTemporaryName(name) && SweepCouldTake((folder / name).string())) ++TemporariesASweepCouldTake;
    }
}

// Saves the changed store of the file at path with the fault switch set to end the process at
// the given run of the step, as a crash or End task would.
void SaveAndBeKilled(const std::string& path, FileStep step, int passes)
{
    IniHandle handle = ChangedStore(path);
    ArmFileFault(FileFault{step, passes, FaultEndsProcess});
    IniSaveIfUnchanged(handle, path.c_str());
}

#ifdef _WIN32
// The variable that asks this test program, started again by KilledSave, for the killed save
// instead of the tests: "STEP PASSES PATH".
constexpr const char* KilledSaveVariable = "ZORBAX_KILLED_SAVE";

// In the program KilledSave started: the killed save, before any test runs.
bool RunTheKilledSaveWhenAsked()
{
    char request[4096] = "";
    if (GetEnvironmentVariableA(KilledSaveVariable, request, sizeof request) == 0) {
        return false;
    }
    int step = 0;
    int passes = 0;
    int used = 0;
    std::sscanf(request, "%d %d %n", &step, &passes, &used);
    SaveAndBeKilled(request + used, static_cast<FileStep>(step), passes);
    ExitProcess(0);
}
const bool KilledSaveChild = RunTheKilledSaveWhenAsked();

// Runs the killed save in a new process of this program; gives its exit code.
int KilledSave(const std::string& path, FileStep step, int passes)
{
    return RunThisProgramWith(KilledSaveVariable,
                              std::to_string(static_cast<int>(step)) + " " + std::to_string(passes) + " " + path);
}
#else
// Runs the killed save in a child process; gives its exit code.
int KilledSave(const std::string& path, FileStep step, int passes)
{
    pid_t child = fork();
    if (child == 0) {
        SaveAndBeKilled(path, step, passes);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Killed at every step of a save in turn, the save leaves zorbax.cfg whole: the old file up to
// the rename, the new one after it; never missing, never part of either. The temporary files the
// killed saves left are swept by the next save, which leaves the file and nothing else.
TEST_F(SaveTogetherTest, KilledAtAnyStepASaveLeavesTheWholeOldOrTheWholeNewFile)
{
    WriteFileBytes(path, OldFile);
    const std::string reference = ScratchPath("reference.cfg");
    WriteFileBytes(reference, OldFile);
    ASSERT_EQ(IniSave(ChangedStore(reference), reference.c_str()), 0);
    const std::string newFile = ReadFileBytes(reference);
    fs::remove(reference);

    struct Case { FileStep step; int passes; bool renamed; };
    const std::vector<Case> steps = {
        {FileStep::Examine, 0, false}, {FileStep::Resolve, 0, false}, {FileStep::Sweep, 0, false},
        {FileStep::Create, 0, false},  {FileStep::Write, 0, false},   {FileStep::Write, 1, false},
        {FileStep::Write, 2, false},   {FileStep::Sync, 0, false},    {FileStep::Close, 0, false},
        {FileStep::Lock, 0, false},    {FileStep::Check, 0, false},   {FileStep::Confirm, 0, false},
        {FileStep::Keep, 0, false},
#ifdef _WIN32
        {FileStep::Probe, 0, false},   {FileStep::Replace, 0, false},
#else
        {FileStep::Replace, 0, false}, {FileStep::SyncFolder, 0, true},
#endif
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + " after " + std::to_string(c.passes));
        WriteFileBytes(path, OldFile);
        ASSERT_EQ(KilledSave(path, c.step, c.passes), FaultExitCode) << "the step was never reached";
        EXPECT_EQ(ReadFileBytes(path), c.renamed ? newFile : std::string(OldFile));
        // At most the killed save's own temporary file is left (each save sweeps the one before),
        // and its turn file when it was killed in its turn (the next save takes it over).
        const std::vector<std::string> left = Names();
        EXPECT_LE(left.size(), 3u);
        for (const std::string& name : left) {
            EXPECT_TRUE(name == "zorbax.cfg" || IsTemporaryName(name) || name == TurnFileNameOf("zorbax.cfg")) << name;
        }
    }
    ASSERT_EQ(KilledSave(path, FileStep::Sync, 0), FaultExitCode);
    const std::vector<std::string> left = Names();
    EXPECT_EQ(std::count_if(left.begin(), left.end(), IsTemporaryName), 1) << "a killed save leaves its temporary file";

    ASSERT_EQ(IniSave(ChangedStore(path), path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), newFile);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}

// Each save's temporary file has a name of its own in the save's pattern, and a save finds a free
// one however many names it meets taken: with the names earlier versions used all present, with
// the first numbers of the pattern held by saves under way, and with a hundred creations in a row
// finding their name taken.
TEST_F(SaveTogetherTest, EachSaveHasATemporaryNameOfItsOwnThatCannotRunOut)
{
    WriteFileBytes(path, OldFile);
    std::vector<std::string> oldNames = {"zorbax.cfg"};
    std::vector<std::unique_ptr<HeldFile>> held;
    for (int number = 0; number <= 64; ++number) {
        const std::string name = "zorbax.cfg." + std::to_string(number) + ".tmp";
        WriteFileBytes(ScratchPath(name), "an earlier version's");
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, "zorbax.cfg.setup-%016x.tmp", number);
        held.push_back(std::make_unique<HeldFile>(ScratchPath(pattern)));
        oldNames.push_back(name);
        oldNames.push_back(pattern);
    }
    std::sort(oldNames.begin(), oldNames.end());
    IniHandle handle = IniLoad(path.c_str());

    std::vector<std::string> temporaries;
    for (int save = 0; save < 2; ++save) {
        ArmFileFault(FileFault{FileStep::Check, 0, 0, 1, NoteTheNamesInTheFolder});
        ArmFileFault(FileFault{FileStep::Create, 0, NameTaken, 100});
        ASSERT_EQ(IniSaveIfUnchanged(handle, path.c_str()), 0) << IniSaveError();
        EXPECT_TRUE(FileFaultsSpent());
        for (const std::string& name : NamesDuringTheSave) {
            if (!std::binary_search(oldNames.begin(), oldNames.end(), name) && name != TurnFileNameOf("zorbax.cfg")) {
                temporaries.push_back(name);
            }
        }
    }
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_TRUE(IsTemporaryName(temporaries[0])) << temporaries[0];
    EXPECT_TRUE(IsTemporaryName(temporaries[1])) << temporaries[1];
    EXPECT_NE(temporaries[0], temporaries[1]);
    EXPECT_EQ(Names(), oldNames);
}

// A save holds its temporary file up to the rename, also once the file is written and closed, so
// that another save's sweep cannot take it away.
TEST_F(SaveTogetherTest, ASaveHoldsItsTemporaryFileUpToTheRename)
{
    WriteFileBytes(path, OldFile);
    ArmFileFault(FileFault{FileStep::Replace, 0, 0, 1, LookWhetherASweepCouldTakeTheTemporaryFile});
    ASSERT_EQ(IniSave(ChangedStore(path), path.c_str()), 0);
    EXPECT_EQ(TemporariesASweepCouldTake, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}

// A save removes the temporary files that killed saves of zorbax.cfg left, and nothing else:
// not one of another file, nor one of another pattern (one hexadecimal digit short or over,
// upper-case digits, another end), nor a folder, nor a link of the pattern's name to a file
// elsewhere (the file it names stays, and so does the link), nor one that a process (another save
// under way) holds open.
TEST_F(SaveTogetherTest, ASaveSweepsOnlyTheStaleTemporaryFilesOfItsOwnPattern)
{
    WriteFileBytes(path, OldFile);
    const std::vector<std::string> stale = {"zorbax.cfg.setup-0123456789abcdef.tmp", "zorbax.cfg.setup-ffffffffffffffff.tmp"};
    const std::vector<std::string> others = {
        "other.cfg.setup-0123456789abcdef.tmp",  "zorbax.cfg.setup-0123456789abcdeg.tmp",
        "zorbax.cfg.setup-FEDCBA9876543210.tmp", "zorbax.cfg.setup-0123.tmp",
        "zorbax.cfg.setup-0123456789abcde.tmp",  "zorbax.cfg.setup-0123456789abcdef0.tmp",
        "zorbax.cfg.setup-0123456789abcdef.tmp.bak", "zorbax.cfg.1.tmp",
        "zorbax.cfg.tmp",
    };
    for (const std::string& name : stale) WriteFileBytes(ScratchPath(name), "3.3 MB of a killed save");
    for (const std::string& name : others) WriteFileBytes(ScratchPath(name), "not a stale temporary file");
    fs::create_directory(ScratchPath("zorbax.cfg.setup-1111111111111111.tmp"));
    const fs::path outside = fs::path(ScratchPath("elsewhere")) / "players-notes.txt";
    fs::create_directories(outside.parent_path());
    WriteFileBytes(outside, "the player's own file");
    ASSERT_TRUE(MakeNotedLink(outside, ScratchPath("zorbax.cfg.setup-3333333333333333.tmp")));
    // Links whose file has the pattern's name elsewhere, or is another file of this folder: the
    // sweep compares the whole path the handle reaches, folder and name.
    const fs::path sameName = fs::path(ScratchPath("elsewhere")) / "zorbax.cfg.setup-4444444444444444.tmp";
    WriteFileBytes(sameName, "a file of the pattern's name elsewhere");
    ASSERT_TRUE(MakeNotedLink(sameName, ScratchPath("zorbax.cfg.setup-4444444444444444.tmp")));
    WriteFileBytes(ScratchPath("notes.txt"), "the player's notes beside the game");
    ASSERT_TRUE(MakeNotedLink(ScratchPath("notes.txt"), ScratchPath("zorbax.cfg.setup-5555555555555555.tmp")));
    {
        HeldFile held(ScratchPath("zorbax.cfg.setup-2222222222222222.tmp"));
        ASSERT_EQ(IniSave(IniLoad(path.c_str()), path.c_str()), 0);
    }
    std::vector<std::string> expected = others;
    expected.push_back("elsewhere");
    expected.push_back("notes.txt");
    expected.push_back("zorbax.cfg");
    expected.push_back("zorbax.cfg.setup-1111111111111111.tmp");
    expected.push_back("zorbax.cfg.setup-2222222222222222.tmp");
    expected.push_back("zorbax.cfg.setup-3333333333333333.tmp");
    expected.push_back("zorbax.cfg.setup-4444444444444444.tmp");
    expected.push_back("zorbax.cfg.setup-5555555555555555.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    for (const std::string& name : others) EXPECT_EQ(ReadFileBytes(ScratchPath(name)), "not a stale temporary file");
    EXPECT_EQ(ReadFileBytes(outside), "the player's own file");
    EXPECT_EQ(ReadFileBytes(sameName), "a file of the pattern's name elsewhere");
    EXPECT_EQ(ReadFileBytes(ScratchPath("zorbax.cfg.setup-5555555555555555.tmp")), "the player's notes beside the game");
    for (const char* link : {"zorbax.cfg.setup-3333333333333333.tmp", "zorbax.cfg.setup-4444444444444444.tmp",
                             "zorbax.cfg.setup-5555555555555555.tmp"}) {
        EXPECT_TRUE(IsSymbolicLink(ScratchPath(link))) << link;
    }
}

// A folder full of stale temporary files never holds a save up: each save removes a bounded
// number of them, and the next saves remove the rest.
TEST_F(SaveTogetherTest, ASweepRemovesABoundedNumberOfFilesASave)
{
    WriteFileBytes(path, OldFile);
    constexpr int Stale = 150;
    for (int number = 0; number < Stale; ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "zorbax.cfg.setup-%016x.tmp", number + 0x100);
        WriteFileBytes(ScratchPath(name), "a killed save's");
    }
    auto staleLeft = [&] {
        const std::vector<std::string> names = Names();
        return static_cast<int>(std::count_if(names.begin(), names.end(), IsTemporaryName));
    };
    std::vector<int> left;
    for (int save = 0; save < 4 && (left.empty() || left.back() > 0); ++save) {
        ASSERT_EQ(IniSave(IniLoad(path.c_str()), path.c_str()), 0) << SystemReason(IniSaveError());
        left.push_back(staleLeft());
    }
    EXPECT_EQ(left, (std::vector<int>{Stale - SweepLimit, Stale - 2 * SweepLimit, 0}));
}

// A write in place of the same length that lands at the confirmation, with its write time put back
// as a copying program or a clock step may leave it, is never replaced: it is found (the time of
// the file's last change is part of what the confirmation compares), or, on Windows, refused,
// since the look's handle keeps writers out until the rename.
TEST_F(SaveTogetherTest, ASameLengthWriteWithItsTimePutBackIsNeverReplaced)
{
    WriteFileBytes(path, OldFile);
    IniHandle handle = IniLoad(path.c_str());
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
    OtherProgramsBytes = "[Screen Setup]\nScreenWidth=800\n[Multiplayer]\nColor=5\n";
    ASSERT_EQ(OtherProgramsBytes.size(), std::string(OldFile).size());
    ArmFileFault(FileFault{FileStep::Confirm, 0, 0, 1, AnotherProgramRewritesKeepingItsTime});
    const int result = IniSaveIfUnchanged(handle, path.c_str());
    IniFree(handle);
    ASSERT_TRUE(FileFaultsSpent());
    if (RewriteKeepingTimeLanded) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadFileBytes(path), OtherProgramsBytes);
    } else {
#ifndef _WIN32
        ADD_FAILURE() << "the rewrite did not land";
#endif
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}

// A checked save finds another program's finished write before its rename (here, at any of its
// writes or at the look before the rename) and writes nothing: the file stays as that program
// left it, no temporary file is left, and the reason is "in use". A file that appears where the
// store never read one counts too; a file that is gone does not.
TEST_F(SaveTogetherTest, ACheckedSaveNeverReplacesAWriteThatCameMeanwhile)
{
    for (FileStep moment : {FileStep::Write, FileStep::Check}) {
        SCOPED_TRACE(static_cast<int>(moment));
        WriteFileBytes(path, OldFile);
        IniHandle handle = IniLoad(path.c_str());
        IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
        ArmFileFault(FileFault{moment, 0, 0, 1, AnotherProgramWrites});
        EXPECT_EQ(IniSaveIfUnchanged(handle, path.c_str()), 1);
        EXPECT_EQ(IniSaveError(), InUse);
        EXPECT_EQ(ReadFileBytes(path), OtherProgramsBytes);
        EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
        IniFree(handle);
    }

    fs::remove(path);
    IniHandle created = IniCreate("first save");
    IniWriteRaw(created, "Screen Setup", "ScreenWidth", "1024");
    ArmFileFault(FileFault{FileStep::Write, 0, 0, 1, AnotherProgramWrites});
    EXPECT_EQ(IniSaveIfUnchanged(created, path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), OtherProgramsBytes);

    IniHandle loaded = IniLoad(path.c_str());
    ArmFileFault(FileFault{FileStep::Write, 0, 0, 1, AnotherProgramRemoves});
    EXPECT_EQ(IniSaveIfUnchanged(loaded, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds(OtherProgramsBytes));

    // The plain save replaces whatever is there.
    ArmFileFault(FileFault{FileStep::Write, 0, 0, 1, AnotherProgramWrites});
    EXPECT_EQ(IniSave(created, path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), WithNativeLineEnds("[Screen Setup]\nScreenWidth = 1024\n"));
}

// A file that another program holds for a moment is read once it lets go; one held for good
// fails after the last retry, counted through the fault switch, without ending the run; a
// refusal that cannot pass (access denied) fails after one try.
TEST_F(SaveTogetherTest, AReadWaitsOutAHoldAndGivesUpOnOneThatLasts)
{
    WriteFileBytes(path, OldFile);
    ArmFileFault(FileFault{FileStep::Read, 0, InUse, 3});
    IniHandle handle = -1;
    EXPECT_EQ(IniLoadIfChanged(-1, path.c_str(), &handle), IniFileOther);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(FileFaultsSpent());
    EXPECT_STREQ(IniRawValue(handle, "Multiplayer", "Color"), "3");

    constexpr int Lasting = 1000;
    ArmFileFault(FileFault{FileStep::Read, 0, InUse, Lasting});
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), IniFileUnreadable);
    EXPECT_EQ(IniSaveError(), InUse);
    EXPECT_EQ(Lasting - IniFileFaults[0].times, 1 + HoldRetries) << "tries";
    ClearFileFaults();

    ArmFileFault(FileFault{FileStep::Read, 0, AccessDenied, 5});
    EXPECT_EQ(IniFileChanged(handle, path.c_str()), IniFileUnreadable);
    EXPECT_EQ(IniSaveError(), AccessDenied);
    EXPECT_EQ(IniFileFaults[0].times, 4) << "tried more than once";
}

#ifdef _WIN32
// The game's second half of its write in place, done when the read's third try begins: the game
// thread is told to go on, and the try waits until it has closed the file.
HANDLE GoOn = nullptr;
HANDLE Written = nullptr;
void TheGameFinishesItsWrite()
{
    SetEvent(GoOn);
    WaitForSingleObject(Written, INFINITE);
}

// The game rewriting zorbax.cfg in place, in pieces, while the tool reads it: the read waits
// until the game lets the file go and takes in the whole new file, never the half written. The
// game finishes at the read's third try, counted through the fault switch, not timed.
TEST_F(SaveTogetherTest, AFileIsReadOnlyWhenNoProgramIsWritingIt)
{
    std::string whole;
    for (int section = 0; section < 3000; ++section) {
        whole += "[Game " + std::to_string(section) + "]\r\nData = " + std::string(40, 'd') + "\r\n";
    }
    whole += "[Network]\r\nPort = 2600\r\n";
    WriteFileBytes(path, OldFile);
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    GoOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Written = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread game([&] {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  TRUNCATE_EXISTING, 0, nullptr);
        DWORD written = 0;
        const DWORD half = static_cast<DWORD>(whole.size() / 2);
        WriteFile(file, whole.data(), half, &written, nullptr);
        SetEvent(started);
        WaitForSingleObject(GoOn, INFINITE);
        WriteFile(file, whole.data() + half, static_cast<DWORD>(whole.size()) - half, &written, nullptr);
        CloseHandle(file);
        SetEvent(Written);
    });
    WaitForSingleObject(started, INFINITE);
    ArmFileFault(FileFault{FileStep::Read, 2, 0, 1, TheGameFinishesItsWrite});
    IniHandle handle = -1;
    EXPECT_EQ(IniLoadIfChanged(-1, path.c_str(), &handle), IniFileOther);
    EXPECT_TRUE(FileFaultsSpent()) << "the read did not wait for the game";
    SetEvent(GoOn);
    game.join();
    for (HANDLE event : {started, GoOn, Written}) CloseHandle(event);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(IniSectionCount(handle), 3001);
    EXPECT_STREQ(IniRawValue(handle, "Network", "Port"), "2600");
}

// A save while a writer holds the file for good fails as "in use" and leaves it as it is.
TEST_F(SaveTogetherTest, ASaveDoesNotLookAtAFileThatIsBeingWritten)
{
    WriteFileBytes(path, OldFile);
    IniHandle handle = IniLoad(path.c_str());
    IniWriteRaw(handle, "Screen Setup", "ScreenWidth", "1024");
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IniSaveIfUnchanged(handle, path.c_str()), -1);
    EXPECT_EQ(IniSaveError(), ERROR_SHARING_VIOLATION);
    CloseHandle(writer);
    EXPECT_EQ(ReadFileBytes(path), OldFile);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorbax.cfg"});
}
#endif

}  // namespace
