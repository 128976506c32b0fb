// The save against another program, in worlds made from the input. Each input builds one world
// and plays it out in the run's folder:
// - the zorbax.cfg the tool loads: none, the input's bytes, or a file of game sections and some
//   of the tool's own entries made from the input;
// - the player's changes, made in Config as the dialogs make them, some set back;
// - what another program does before the save: nothing, a rewrite with entries changed, added or
//   removed (the tool's own among them), a removal, or a folder in the file's place;
// - a fault at one step of the save, through the fault switch: a failing call, another program's
//   write there, or a whole save of a second copy of the tool.
// Then SaveConfig, as the main dialog calls it, is held to the rules of the merge and the save:
// - saved (0): each of the player's changes is in the file; each entry of the tool's that the
//   player left alone holds the value a load of the other program's file gives; every section
//   and entry of the game's is there with the other program's raw value, in its order, and no
//   other; the state (and what the next save compares with) is what a fresh load of the file
//   gives; a second save writes the same bytes;
// - failed (-1): the file is what the other program left, byte for byte (or no file, or its
//   folder); the player's changes are still in the state and ConfigChanged is still set; the
//   next save, with nothing in its way, saves them;
// - always: the folder holds what was there and zorbax.cfg, nothing else.
// One write may be replaced: another program's, landing after the save's last look and before
// its rename (at the rename's step here), by a rewrite, a rename over or a removal. The fault
// knows when it put a write there and excuses that one alone; a second copy of the tool never
// lands there, since copies take turns from the look to the rename.
//
// Waits for a file held for a moment count their tries without pausing (HoldPausesSkipped), so
// that a second copy's save at a step inside the first one's turn gives up at once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "settings/file_fault.h"
#include "settings/save_file.h"
#include "tests/fuzz/file_model.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/other_program.h"
#include "tests/fuzz/player_changes.h"
#include "tests/fuzz/tool_entries.h"

namespace {

// ---- The world ----

// What the fault at the save's step is.
enum class FaultKind : uint8_t { None, FailingCall, OthersWrite, SecondSave, FaultKinds };

// The steps of a save that SaveConfig runs natively, the read of its reload first.
constexpr FileStep SaveSteps[] = {
    FileStep::Read, FileStep::Examine, FileStep::Resolve, FileStep::Sweep,   FileStep::Create,
    FileStep::Keep, FileStep::Write,   FileStep::Sync,    FileStep::Close,   FileStep::Lock,
    FileStep::Check, FileStep::Confirm, FileStep::Replace, FileStep::SyncFolder,
};

// Errors a failing call reports: 0 for a generic write fault; a hold that passes (EBUSY), a name
// taken (EEXIST), a file system that keeps no such thing (ENOTSUP), and refusals for good.
constexpr int FaultErrors[] = {0, EACCES, ENOSPC, EBUSY, EEXIST, ENOENT, EROFS, ENOTSUP};
// How many runs of the step in a row the fault takes: mostly one, up to past every wait and redo.
constexpr int FaultTimes[] = {1, 1, 1, 2, 3, 5, 25, 1000};

// Names beside the file: one of a killed save's temporary files, which a save may sweep away,
// and names of other files that must stay as they are.
constexpr const char* StaleTemporary = "zorbax.cfg.setup-00000000000000ff.tmp";
constexpr const char* Bystanders[] = {
    "zorbax.cfg.setup-00000000000000f.tmp",  // 15 digits
    "zorbax.cfg.setup-00000000000000FF.tmp", // capitals
    "zorbax.cfg.1.tmp",                      // an earlier version's name
    "zorbax.cfg.setup-0000000000000abc.tmp", // a link of the pattern, to the file below
};
constexpr const char* LinkedFile = "linked.txt";
constexpr const char* BystanderBytes = "not the tool's";

// True for the bystander that is a link to LinkedFile.
bool IsLinkBystander(const char* name)
{
    return std::strstr(name, "abc") != nullptr;
}

struct FaultPlan {
    FaultKind kind;
    FileStep step;
    int passes;                              // runs of the step that pass first
    int times;
    int error;                               // a failing call's
    Act act;                                 // another program's write
    std::vector<FileEdit> edits;             // its edits
    bool secondLoadsAtStart;                 // the second copy started with the first, else at the step
    std::vector<PlayerChange> secondChanges; // its player's
};

struct World {
    bool filePresent;                   // a zorbax.cfg to load
    std::string loaded;                 // its bytes
    std::vector<PlayerChange> changes;
    Act before;                         // what another program does before the save
    std::vector<FileEdit> beforeEdits;
    uint8_t layout;                     // of the other program's files
    FaultPlan fault;
    int beside;                         // 0: nothing beside the file, 1: a killed save's file, 2+: a bystander
};

// The fault plan read from the input.
FaultPlan ReadFaultPlan(FuzzInput& in)
{
    FaultPlan plan{};
    plan.kind = static_cast<FaultKind>(Choose(in, static_cast<int>(FaultKind::FaultKinds)));
    plan.step = ChooseFrom(in, SaveSteps);
    plan.passes = Choose(in, 4);
    plan.times = ChooseFrom(in, FaultTimes);
    plan.error = ChooseFrom(in, FaultErrors);
    plan.act = static_cast<Act>(1 + Choose(in, static_cast<int>(Act::Acts) - 1));
    plan.edits = ReadEdits(in);
    plan.secondLoadsAtStart = NextByte(in) % 2 == 0;
    plan.secondChanges = ReadPlayerChanges(in);
    return plan;
}

// The world read from the input; a file of raw bytes takes the rest of it.
World ReadWorld(FuzzInput& in)
{
    World world{};
    const int generator = Choose(in, 8);
    world.filePresent = generator != 0;
    if (generator >= 2) {
        const FileModel file = GenerateFile(in);
        world.loaded = TextOfModel(file, NextByte(in));
    }
    world.changes = ReadPlayerChanges(in);
    world.before = static_cast<Act>(Choose(in, static_cast<int>(Act::Acts)));
    world.beforeEdits = ReadEdits(in);
    world.layout = NextByte(in);
    world.fault = ReadFaultPlan(in);
    world.beside = Choose(in, 2 + static_cast<int>(std::size(Bystanders)));
    if (generator == 1) {
        world.loaded = RestOf(in);
    }
    return world;
}

// ---- Checks ----

// Writes what the run went through on standard error: set by the run, so that a broken rule can
// tell the story of its world.
void (*TellTheRun)() = nullptr;

// Stops the run with a note on standard error when a rule does not hold.
void Expect(bool holds, const char* rule, const std::string& detail = "")
{
    if (!holds) {
        if (TellTheRun != nullptr) TellTheRun();
        std::fprintf(stderr, "\n==== broken: %s%s%s\n", rule, detail.empty() ? "" : ": ", detail.c_str());
        std::fflush(stderr);
        __builtin_trap();
    }
}

// The "name (was, now)" of the first entry where the two lists differ, "" when none does.
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& found)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != found[i]) {
            return ToolValueNames()[i] + " (expected " + expected[i] + ", found " + found[i] + ")";
        }
    }
    return "";
}

// The position in sections, from `from` on, of the section named name (letters folded).
size_t FindSection(const FileModel& sections, size_t from, const std::string& name)
{
    while (from < sections.size() && !IniNamesEqual(sections[from].name.c_str(), name.c_str())) ++from;
    return from;
}

// What differs between the game's sections and entries of the base and those of the saved file,
// "" when nothing does: every section of the base is there, named ones in its order (the
// entries before any header are written first), each with the base's entries of the game's in
// its order and with its raw values, and the saved file has no entry of the game's beyond them.
std::string GameEntriesDiffer(const FileModel& was, const FileModel& now)
{
    size_t next = 0;
    for (const ModelSection& section : was) {
        const size_t found = FindSection(now, section.name.empty() ? 0 : next, section.name);
        if (found == now.size()) return "section [" + section.name + "] is missing or out of order";
        const std::vector<ModelEntry>& entries = now[found].entries;
        if (entries.size() != section.entries.size()) return "entries of [" + section.name + "] differ in number";
        for (size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].name != section.entries[e].name || entries[e].value != section.entries[e].value) {
                return "[" + section.name + "] " + section.entries[e].name + " = " + section.entries[e].value +
                       " became " + entries[e].name + " = " + entries[e].value;
            }
        }
        if (!section.name.empty()) next = found + 1;
    }
    for (const ModelSection& section : now) {
        if (FindSection(was, 0, section.name) == was.size() && !section.entries.empty()) {
            return "[" + section.name + "] " + section.entries.front().name + " is no entry of the other's";
        }
    }
    return "";
}

// What a load makes of a file: the tool's entries by the load's rules, and the game's sections
// and entries.
struct FileView {
    std::vector<std::string> tool;
    FileModel game;
};

// The view of the bytes, from one parse.
FileView ViewOf(const std::string& bytes)
{
    const IniHandle handle = StoreOfBytes(bytes);
    ConfigState state = BuiltInState();
    ReadConfigEntries(handle, state);
    FileView view{ToolValues(state), ModelOfStore(handle, IsOwnedEntry)};
    IniFree(handle);
    return view;
}

// ---- Playing the world out ----

// One copy of the tool's configuration state and what it holds the file to be.
struct Copy {
    ConfigState config;
    ConfigState onDisk;
};

// Swaps the copy with the running one: its state becomes the process's.
void Swap(Copy& copy)
{
    std::swap(Config, copy.config);
    std::swap(ConfigOnDisk, copy.onDisk);
}

// A state of the file in the course of the run, and how it came.
struct Version {
    FileState file;
    FileStep step;     // the save's step it came at (None: before the save)
    bool replaceable;  // a write after the save's last look, before its rename
    bool afterSave;    // a write after the save's rename
};

struct Run {
    World world;
    std::vector<Version> versions;  // the first is the file the tool loaded
    int firings;
    bool savedAtStep;               // the save's file was taken at the step after its rename
    std::string saved;
    Copy second;                    // the second copy of the tool
    bool secondStarted;
};
Run TheRun;

// The names of the save's steps, for the story of a run.
const char* StepName(FileStep step)
{
    constexpr const char* names[] = {"before the save", "read", "examine", "resolve", "sweep", "create", "keep",
                                     "write", "sync", "close", "turn", "probe", "look", "confirm", "rename",
                                     "sync folder"};
    return names[static_cast<int>(step)];
}

// Tells the story of TheRun: the fault and every version of the file.
void TellTheStory()
{
    const Run& run = TheRun;
    const FaultPlan& plan = run.world.fault;
    std::fprintf(stderr, "fault: kind %d at %s (passes %d, times %d, error %d, act %d), fired %d times; %zu changes\n",
                 static_cast<int>(plan.kind), StepName(plan.step), plan.passes, plan.times, plan.error,
                 static_cast<int>(plan.act), run.firings, run.world.changes.size());
    for (const Version& version : run.versions) {
        std::fprintf(stderr, "---- %s%s%s: %s\n%s\n", StepName(version.step), version.replaceable ? " (replaceable)" : "",
                     version.afterSave ? " (after the save)" : "",
                     version.file.found == Found::File ? "file" : version.file.found == Found::Folder ? "folder" : "none",
                     version.file.bytes.c_str());
    }
    if (FileNow().found == Found::File) std::fprintf(stderr, "---- now:\n%s\n", FileNow().bytes.c_str());
}

// Notes the file as it is now when another program's act changed it from what it was before.
void NoteVersion(Run& run, const FileState& before, FileStep step, bool replaceable, bool afterSave)
{
    FileState now = FileNow();
    if (!(now == before)) run.versions.push_back(Version{now, step, replaceable, afterSave});
}

// True at the steps a save runs in its turn among copies of the tool.
bool InTurn(FileStep step)
{
    return step == FileStep::Check || step == FileStep::Confirm || step == FileStep::Replace || step == FileStep::SyncFolder;
}

// Starts the second copy as a player would: the built-in bindings, the load of the file as it
// is, the player's changes. A copy started while a folder is in the file's place ends at its
// load ("Failed opening") and saves nothing; false then.
bool StartSecondCopy(Run& run)
{
    if (FileNow().found == Found::Folder) return false;
    Swap(run.second);
    SetDefaultBindings();
    LoadConfig();
    for (const PlayerChange& change : run.world.fault.secondChanges) MakePlayerChange(change);
    Swap(run.second);
    run.secondStarted = true;
    return true;
}

// A whole save of the second copy's (started now unless it started with the first), with no
// fault of the first save's in its way and the first save's error kept, as in a process of its
// own. A save that fails leaves the file as it was; one inside the first save's turn fails, since
// it waits for that turn.
void SecondCopySaves(Run& run, FileStep step)
{
    FileFault faults[FileFaultSlots];
    std::memcpy(faults, IniFileFaults, sizeof faults);
    ClearFileFaults();
    const int firstError = SaveErrorCode;
    if (run.secondStarted || StartSecondCopy(run)) {
        const FileState before = FileNow();
        Swap(run.second);
        const int result = SaveConfig();
        Swap(run.second);
        if (result != 0) Expect(FileNow() == before, "a second copy's failed save changed the file");
        if (InTurn(step)) Expect(result != 0, "a second copy saved inside the first save's turn");
    }
    SaveErrorCode = firstError;
    std::memcpy(IniFileFaults, faults, sizeof faults);
}

// What happens at the fault's step: another program's write or a second copy's save. After the
// save's rename (its folder's sync), the save's file is taken first.
void AtTheStep()
{
    Run& run = TheRun;
    const FaultPlan& plan = run.world.fault;
    const FileState before = FileNow();
    ++run.firings;
    const bool afterSave = plan.step == FileStep::SyncFolder;
    if (afterSave && !run.savedAtStep) {
        run.savedAtStep = true;
        run.saved = before.bytes;
    }
    if (plan.kind == FaultKind::SecondSave) {
        SecondCopySaves(run, plan.step);
        NoteVersion(run, before, plan.step, false, afterSave);
        return;
    }
    OthersAct(plan.act, plan.edits, run.firings, run.world.layout);
    const bool replaces = plan.act == Act::RewriteInPlace || plan.act == Act::RenameOver || plan.act == Act::Delete;
    NoteVersion(run, before, plan.step, plan.step == FileStep::Replace && replaces && before.found == Found::File,
                afterSave);
}

// Arms the fault of the plan.
void ArmThePlan(const FaultPlan& plan)
{
    switch (plan.kind) {
    case FaultKind::FailingCall: ArmFileFault(FileFault{plan.step, plan.passes, plan.error, plan.times}); break;
    case FaultKind::OthersWrite:
    case FaultKind::SecondSave: ArmFileFault(FileFault{plan.step, plan.passes, 0, plan.times, AtTheStep}); break;
    default: break;
    }
}

// The bytes of a first save without any file: the built-in state and the game's first extras.
const std::string& FirstSaveBytes()
{
    static const std::string bytes = [] {
        Config = ConfigState{};
        SetDefaultBindings();
        ConfigOnDisk = Config;
        Require(SaveConfig() == 0);
        const std::string saved = ReadWholeFile(TheFile);
        IniFree(Config.ConfigHandle);
        Config = ConfigState{};
        std::filesystem::remove(TheFile);
        return saved;
    }();
    return bytes;
}

// The files the save's values may come from: the version it merged with; where that is no file,
// a file the tool read before (a save keeps its store when the file is gone), or the first save's.
std::vector<const std::string*> BasesOf(const Run& run, size_t merged)
{
    if (run.versions[merged].file.found == Found::File) return {&run.versions[merged].file.bytes};
    std::vector<const std::string*> bases;
    for (size_t v = 0; v < merged; ++v) {
        if (run.versions[v].file.found == Found::File) bases.push_back(&run.versions[v].file.bytes);
    }
    if (!run.world.filePresent) bases.push_back(&FirstSaveBytes());
    return bases;
}

// What a saved file holds against a base: each entry of the tool's that the player changed with
// the player's value, each other one with the value a load of the base gives; the game's entries
// of the base. What differs, "" when nothing does.
std::string SavedDiffers(const FileView& base, const FileView& saved, const std::vector<std::string>& loaded,
                         const std::vector<std::string>& player)
{
    std::vector<std::string> expected = base.tool;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (player[i] != loaded[i]) expected[i] = player[i];
    }
    const std::string tools = FirstDifference(expected, saved.tool);
    if (!tools.empty()) return "the tool's entry " + tools;
    const std::string games = GameEntriesDiffer(base.game, saved.game);
    return games.empty() ? "" : "the game's entries: " + games;
}

// The rules of a save that said saved, its file `saved` merged with the version `merged`.
void CheckSaved(const Run& run, size_t merged, const std::string& saved, const std::vector<std::string>& loaded,
                const std::vector<std::string>& player)
{
    Expect(run.versions[merged].file.found != Found::Folder, "saved over a folder");
    const FileView view = ViewOf(saved);
    std::string differs = "no file to merge with";
    for (const std::string* base : BasesOf(run, merged)) {
        differs = SavedDiffers(ViewOf(*base), view, loaded, player);
        if (differs.empty()) break;
    }
    Expect(differs.empty(), "saved, but the file lost a change", differs);
    Expect(ToolValues(Config) == view.tool, "the state is not what a load of the saved file gives",
           FirstDifference(view.tool, ToolValues(Config)));
    Expect(ToolValues(ConfigOnDisk) == view.tool, "the state on disk is not what a load of the saved file gives",
           FirstDifference(view.tool, ToolValues(ConfigOnDisk)));
}

// A second save with nothing changed writes the same bytes; a write after the save's rename is
// put back to the save's file first.
void CheckSecondSave(const std::string& saved)
{
    PutFile(FileState{Found::File, saved});
    Expect(SaveConfig() == 0, "a second save failed");
    Expect(FileNow() == FileState{Found::File, saved}, "a second save wrote other bytes");
}

// The version the save merged with: the last, but for writes after its rename and a write that
// it was free to replace.
size_t MergedVersion(const Run& run, int result)
{
    size_t merged = run.versions.size() - 1;
    while (merged > 0 && run.versions[merged].afterSave) --merged;
    if (result == 0 && merged > 0 && run.versions[merged].replaceable) --merged;
    return merged;
}

// Puts the name beside the file that the world has there.
void PutBeside(int beside)
{
    if (beside == 1) WriteWholeFile(StaleTemporary, BystanderBytes, std::strlen(BystanderBytes));
    if (beside < 2) return;
    const char* name = Bystanders[beside - 2];
    if (IsLinkBystander(name)) {
        WriteWholeFile(LinkedFile, BystanderBytes, std::strlen(BystanderBytes));
        Require(symlink(LinkedFile, name) == 0);
    } else {
        WriteWholeFile(name, BystanderBytes, std::strlen(BystanderBytes));
    }
}

// The folder holds the file, and what was beside it as it was (a killed save's file may be gone),
// nothing else.
void CheckFolder(int beside)
{
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        const bool known = name == TheFile || (beside == 1 && name == StaleTemporary) ||
                           (beside >= 2 && (name == Bystanders[beside - 2] ||
                                            (name == LinkedFile && IsLinkBystander(Bystanders[beside - 2]))));
        Expect(known, "left in the folder", name);
    }
    if (beside < 2) return;
    const char* name = Bystanders[beside - 2];
    const bool link = IsLinkBystander(name);
    Expect(ReadWholeFile(link ? LinkedFile : name) == BystanderBytes, "a file beside it was changed or removed", name);
    Expect(!link || std::filesystem::is_symlink(name), "a link beside it was removed", name);
}

// Empties the run's folder.
void ClearFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove_all(entry.path());
    }
}

// Plays the world out and holds the save to the rules.
void PlayOut(const World& world)
{
    ClearFolder();
    PutBeside(world.beside);
    if (world.filePresent) WriteWholeFile(TheFile, world.loaded.data(), world.loaded.size());

    Run& run = TheRun;
    run = Run{};
    run.world = world;
    TellTheRun = TellTheStory;
    Config = ConfigState{};
    SetDefaultBindings();
    LoadConfig();
    const std::vector<std::string> loaded = ToolValues(Config);
    run.versions.push_back(Version{FileNow(), FileStep::None, false, false});
    if (world.fault.kind == FaultKind::SecondSave && world.fault.secondLoadsAtStart) StartSecondCopy(run);

    for (const PlayerChange& change : world.changes) MakePlayerChange(change);
    const std::vector<std::string> player = ToolValues(Config);
    const uint8_t changed = Config.ConfigChanged;

    OthersAct(world.before, world.beforeEdits, 0, world.layout);
    NoteVersion(run, run.versions.back().file, FileStep::None, false, false);

    ArmThePlan(world.fault);
    const int result = SaveConfig();
    ClearFileFaults();
    Expect(result == 0 || result == -1, "SaveConfig gave neither 0 nor -1");
    Expect(Config.ConfigChanged == changed, "SaveConfig changed ConfigChanged");

    if (result == 0) {
        Config.ConfigChanged = 0;  // the main dialog, after "Configuration saved."
        const size_t merged = MergedVersion(run, result);
        const FileState now = FileNow();
        const std::string saved = run.savedAtStep ? run.saved : now.bytes;
        const Version& last = run.versions.back();
        Expect(now == (last.afterSave ? last.file : FileState{Found::File, saved}),
               "saved, but the file is neither the save's nor a later write's");
        CheckSaved(run, merged, saved, loaded, player);
        CheckSecondSave(saved);
    } else {
        const FileState& last = run.versions.back().file;
        Expect(FileNow() == last, "failed, but the file is not what the other program left");
        Expect(IniSaveError() != 0, "failed without a reason");
        const std::vector<std::string> kept = ToolValues(Config);
        for (size_t i = 0; i < player.size(); ++i) {
            if (player[i] != loaded[i]) {
                Expect(kept[i] == player[i], "failed, and a change of the player's is gone from the state",
                       ToolValueNames()[i]);
            }
        }
        if (last.found != Found::Folder) {
            // The next save, with nothing in its way, writes the player's changes.
            Expect(SaveConfig() == 0, "the save after a failed one failed");
            const std::string saved = FileNow().bytes;
            CheckSaved(run, run.versions.size() - 1, saved, loaded, player);
            CheckSecondSave(saved);
        }
    }
    CheckFolder(world.beside);
    if (std::getenv("ZORBAX_FUZZ_STORY") != nullptr) {
        TellTheStory();
        std::fprintf(stderr, "==== result %d\n", result);
    }

    IniFree(Config.ConfigHandle);
    IniFree(run.second.config.ConfigHandle);
    Config = ConfigState{};
    // Nothing of the run outlives it, so that a run frees all it took: libFuzzer runs an input
    // that ends with more allocations than frees a second time to look for a leak.
    run = Run{};
}

}  // namespace

// The address checker keeps freed memory from reuse for 16 MB rather than 256 MB: far more than
// one run frees, so that a use after a free within a run is still found, while the process does
// not fault in fresh pages for every allocation.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        HoldPausesSkipped = true;
        ClearFolder();
        return !FirstSaveBytes().empty();
    }();
    Require(ready);
    FuzzInput in{data, size, 0};
    PlayOut(ReadWorld(in));
    return 0;
}
