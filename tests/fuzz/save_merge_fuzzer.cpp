// The save against another program and a second copy of the tool, in worlds made from the input.
// Each input builds one world and plays it out in the run's folder:
// - the zorbax.cfg the first copy loads: none, the input's bytes, or a file of game sections and
//   some of the tool's own entries made from the input;
// - one to four rounds, each of: the players' changes in either copy, made in its Config as the
//   dialogs make them (some set back); what another program does then (nothing, a rewrite with
//   entries changed, added or removed, the tool's own among them, a removal, or a folder in the
//   file's place); a save of one copy, with a fault at one of its steps through the fault switch:
//   a failing call, another program's write there, or a whole save of the other copy.
//   The second copy starts (loads the file as it is) at the round the input says, or when it is
//   first to save;
// - at the end, each copy left with changes no save wrote saves once more, with nothing in its
//   way.
// The load is held to the tool's entries as the documented rules give them (tool_entries.h, not
// the tool's own reader): a copy's Config and ConfigOnDisk are what those rules make of the file.
// After every save, both copies are held to the rules of the merge and the save:
// - saved (0): each of the saving player's changes is in the file; each entry of the tool's that
//   the player left alone holds the value a load of the other program's file gives; every
//   section and entry of the game's is there with the other program's raw value, in its order,
//   and no other; the state (and what the next save compares with) is what a load of the file
//   gives; a second save writes the same bytes;
// - failed (-1): the file is what the other program left, byte for byte (or no file, or its
//   folder); the player's changes are still in the state, with the value each was changed from
//   still on disk, and ConfigChanged is still set; an entry the player left alone holds a value
//   the file held;
// - the copy that did not save holds what it held;
// - always: the folder holds what was there and zorbax.cfg, nothing else.
// One write may be replaced: another program's, landing after the save's last look and before
// its rename (at the rename's step here), by a rewrite, a rename over or a removal. The fault
// knows when it put a write there and excuses that one alone; the other copy of the tool never
// lands there, since copies take turns from the look to the rename.
//
// The input is read with the choices that shape the world first (the file's kind, the rounds,
// who saves, what happens and at which step), then their details, so that a short input already
// makes a world of several rounds and a mutation near the front changes its shape.
//
// Waits for a file held for a moment count their tries without pausing (HoldPausesSkipped), so
// that the other copy's save at a step inside the first one's turn gives up at once.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/config.h"
#include "files/file_fault.h"
#include "files/save_file.h"
#include "tests/fuzz/file_model.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/other_program.h"
#include "tests/fuzz/player_changes.h"
#include "tests/fuzz/tool_entries.h"

namespace {

// ---- The world ----

// What the fault at the save's step is.
enum class FaultKind : uint8_t { None, FailingCall, OthersWrite, OtherCopySaves, FaultKinds };

// The steps of a save that SaveConfig runs natively, the read of its reload first.
constexpr FileStep SaveSteps[] = {
    FileStep::Read,  FileStep::Examine, FileStep::Resolve, FileStep::Sweep,   FileStep::Create,
    FileStep::Hold,  FileStep::Keep,    FileStep::Write,   FileStep::Sync,    FileStep::Close,
    FileStep::Lock,  FileStep::Check,   FileStep::Confirm, FileStep::Replace, FileStep::SyncFolder,
};

// Errors a failing call reports: 0 for a generic write fault; a hold that passes (EBUSY), a name
// taken (EEXIST), a file system that keeps no such thing (ENOTSUP), and refusals for good.
constexpr int FaultErrors[] = {0, EACCES, ENOSPC, EBUSY, EEXIST, ENOENT, EROFS, ENOTSUP};
// How many runs of the step in a row the fault takes: mostly one, up to past every wait and redo.
constexpr int FaultTimes[] = {1, 1, 1, 2, 3, 5, 25, 1000};

// The most rounds of a world.
constexpr int MostRounds = 4;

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
    int passes;                   // runs of the step that pass first
    int times;
    int error;                    // a failing call's
    Act act;                      // another program's write
    std::vector<FileEdit> edits;  // its edits
};

// One round: the players' changes, another program's act, and a save of one copy.
struct Round {
    int saver;                                // 0: the first copy, 1: the second
    Act before;                               // what another program does before the save
    std::vector<FileEdit> beforeEdits;
    FaultPlan fault;
    std::vector<PlayerChange> changes[2];     // each copy's player's
};

struct World {
    bool filePresent;                   // a zorbax.cfg to load
    std::string loaded;                 // its bytes
    uint8_t layout;                     // of the other program's files
    int secondStart;                    // the round the second copy starts at; past the last: when first needed
    std::vector<Round> rounds;
    int beside;                         // 0: nothing beside the file, 1: a killed save's file, 2+: a bystander
};

// The shape of a round: who saves, what another program does first, the fault's kind and step.
void ReadRoundShape(FuzzInput& in, Round& round)
{
    round.saver = Choose(in, 2);
    round.before = static_cast<Act>(Choose(in, static_cast<int>(Act::Acts)));
    round.fault.kind = static_cast<FaultKind>(Choose(in, static_cast<int>(FaultKind::FaultKinds)));
    round.fault.step = ChooseFrom(in, SaveSteps);
}

// The details of a round: the players' changes, the other program's edits, the fault's details.
void ReadRoundDetails(FuzzInput& in, Round& round)
{
    round.changes[0] = ReadPlayerChanges(in);
    round.changes[1] = ReadPlayerChanges(in);
    round.beforeEdits = ReadEdits(in);
    FaultPlan& plan = round.fault;
    plan.passes = Choose(in, 4);
    plan.times = ChooseFrom(in, FaultTimes);
    plan.error = ChooseFrom(in, FaultErrors);
    plan.act = static_cast<Act>(1 + Choose(in, static_cast<int>(Act::Acts) - 1));
    plan.edits = ReadEdits(in);
}

// The world read from the input, its shape first; a file of raw bytes takes the rest of it.
World ReadWorld(FuzzInput& in)
{
    World world{};
    const int generator = Choose(in, 8);
    world.filePresent = generator != 0;
    world.rounds.resize(static_cast<size_t>(1 + Choose(in, MostRounds)));
    world.secondStart = Choose(in, static_cast<int>(world.rounds.size()) + 1);
    for (Round& round : world.rounds) ReadRoundShape(in, round);
    world.beside = Choose(in, 2 + static_cast<int>(std::size(Bystanders)));
    if (generator >= 2) {
        const FileModel file = GenerateFile(in);
        world.loaded = TextOfModel(file, NextByte(in));
    }
    world.layout = NextByte(in);
    for (Round& round : world.rounds) ReadRoundDetails(in, round);
    if (generator == 1) {
        world.loaded = RestOf(in);
    }
    return world;
}

// The entries the world's players change, for the other program's edits to pick from.
std::vector<EntryName> EntriesOfChanges(const World& world)
{
    std::vector<EntryName> entries;
    for (const Round& round : world.rounds) {
        for (const std::vector<PlayerChange>& changes : round.changes) {
            for (const PlayerChange& change : changes) entries.push_back(EntryOfChange(change));
        }
    }
    return entries;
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

// The "name (expected, found)" of the first entry where the two lists differ, "" when none does.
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

// What a load makes of a file: the tool's entries by the documented rules, and the game's
// sections and entries.
struct FileView {
    std::vector<std::string> tool;
    FileModel game;
};

// The views of the files of a run, by their bytes: a run looks at the same few files again and
// again.
std::unordered_map<std::string, FileView> Views;

// The view of the bytes, from one parse.
const FileView& ViewOf(const std::string& bytes)
{
    const auto known = Views.find(bytes);
    if (known != Views.end()) return known->second;
    const IniHandle handle = StoreOfBytes(bytes);
    FileView view{ToolValuesOfStore(handle), ModelOfStore(handle, IsOwnedEntry)};
    IniFree(handle);
    return Views.emplace(bytes, std::move(view)).first->second;
}

// ---- Playing the world out ----

// One copy of the tool: its configuration state while another one runs, and what the fuzzer
// holds that state to.
struct Copy {
    ConfigState config;
    ConfigState onDisk;
    bool started;
    bool unsaved;                    // its last save failed, or its player changed what no save wrote
    std::vector<std::string> disk;   // the tool's entries as on disk when it last read or wrote the file
    std::vector<std::string> mine;   // as its player has them
    std::vector<std::string> store;  // the files its store may hold: the one it last read or wrote,
                                     // or after a failed save any it may have taken in
};

// Swaps the copy with the running one: its state becomes the process's, and back.
void Swap(Copy& copy)
{
    std::swap(Config, copy.config);
    std::swap(ConfigOnDisk, copy.onDisk);
}

// Who made a version of the file.
enum class Maker : uint8_t { Start, Other, OtherCopy, Saver };

// A state of the file in the course of the run, and how it came.
struct Version {
    FileState file;
    int round;
    FileStep step;     // the save's step it came at (None: before the save)
    Maker maker;
    bool replaceable;  // a write after the save's last look, before its rename
    bool afterSave;    // a write after the save's rename
};

struct Run {
    World world;
    std::vector<Version> versions;  // the first is the file the first copy loaded
    Copy copies[2];
    int round;                      // the round being played
    int firings;                    // of this save's fault
    bool savedAtStep;               // the save's file was taken at the step after its rename
    std::string saved;
};
Run TheRun;

// The names of the save's steps, for the story of a run.
const char* StepName(FileStep step)
{
    constexpr const char* names[] = {"before the save", "read", "examine", "resolve", "sweep", "create",
                                     "hold", "keep", "write", "sync", "close", "turn", "turn's lock", "probe", "look",
                                     "confirm", "rename", "sync folder"};
    return names[static_cast<int>(step)];
}

// Who made a version, for the story of a run.
const char* MakerName(Maker maker)
{
    constexpr const char* names[] = {"the start", "another program", "the other copy's save", "the save"};
    return names[static_cast<int>(maker)];
}

// Tells the story of TheRun: each round's plan and every version of the file.
void TellTheStory()
{
    const Run& run = TheRun;
    for (size_t r = 0; r < run.world.rounds.size(); ++r) {
        const Round& round = run.world.rounds[r];
        const FaultPlan& plan = round.fault;
        std::fprintf(stderr,
                     "round %zu: changes %zu and %zu, other program %d, copy %d saves; fault kind %d at %s (passes %d, "
                     "times %d, error %d, act %d)\n",
                     r, round.changes[0].size(), round.changes[1].size(), static_cast<int>(round.before), round.saver + 1,
                     static_cast<int>(plan.kind), StepName(plan.step), plan.passes, plan.times, plan.error,
                     static_cast<int>(plan.act));
    }
    std::fprintf(stderr, "second copy starts at round %d; now at round %d, fault fired %d times\n", run.world.secondStart,
                 run.round, run.firings);
    for (const Version& version : run.versions) {
        std::fprintf(stderr, "---- round %d, %s, %s%s%s: %s\n%s\n", version.round, MakerName(version.maker),
                     StepName(version.step), version.replaceable ? " (replaceable)" : "",
                     version.afterSave ? " (after the save)" : "",
                     version.file.found == Found::File ? "file" : version.file.found == Found::Folder ? "folder" : "none",
                     version.file.bytes.c_str());
    }
    if (FileNow().found == Found::File) std::fprintf(stderr, "---- now:\n%s\n", FileNow().bytes.c_str());
}

// Notes the file as it is now when it changed from what it was before.
void NoteVersion(Run& run, const FileState& before, FileStep step, Maker maker, bool replaceable, bool afterSave)
{
    FileState now = FileNow();
    if (!(now == before)) run.versions.push_back(Version{now, run.round, step, maker, replaceable, afterSave});
}

// True at the steps a save runs in its turn among copies of the tool.
bool InTurn(FileStep step)
{
    return step == FileStep::Check || step == FileStep::Confirm || step == FileStep::Replace || step == FileStep::SyncFolder;
}

// The copy's name in the rules' notes.
std::string CopyName(const Copy& copy)
{
    return &copy == &TheRun.copies[0] ? "first copy" : "second copy";
}

// The copy's state is what it was left holding: its player's values, and on disk what it read
// or wrote last.
void CheckHeld(const Copy& copy)
{
    Expect(ToolValues(copy.config) == copy.mine, "a copy's state changed while it did nothing",
           CopyName(copy) + ": " + FirstDifference(copy.mine, ToolValues(copy.config)));
    Expect(ToolValues(copy.onDisk) == copy.disk, "a copy's state on disk changed while it did nothing",
           CopyName(copy) + ": " + FirstDifference(copy.disk, ToolValues(copy.onDisk)));
}

// The player's changes of the round in the copy, as its dialogs make them.
void MakeChanges(Copy& copy, const std::vector<PlayerChange>& changes)
{
    Swap(copy);
    for (const PlayerChange& change : changes) MakePlayerChange(change);
    Swap(copy);
    copy.mine = ToolValues(copy.config);
    if (copy.mine != copy.disk) copy.unsaved = true;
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

// Starts a copy as a player would: the built-in bindings, the load of the file as it is. Its
// state must be what the documented rules make of the file. A copy started while a folder is in
// the file's place ends at its load ("Failed opening") and saves nothing; false then.
bool StartCopy(Copy& copy)
{
    const FileState file = FileNow();
    if (file.found == Found::Folder) return false;
    Swap(copy);
    Config = ConfigState{};
    SetDefaultBindings();
    LoadConfig();
    Swap(copy);
    copy.started = true;
    copy.disk = copy.mine = ViewOf(file.bytes).tool;
    copy.store = {file.found == Found::File ? file.bytes : FirstSaveBytes()};
    Expect(ToolValues(copy.config) == copy.disk, "a load does not give what the load's rules give",
           CopyName(copy) + ": " + FirstDifference(copy.disk, ToolValues(copy.config)));
    Expect(ToolValues(copy.onDisk) == copy.disk, "the state on disk after a load is not what the load's rules give",
           CopyName(copy) + ": " + FirstDifference(copy.disk, ToolValues(copy.onDisk)));
    return true;
}

// True for an entry the copy's player changed: its value differs from the file's when the copy
// last read or wrote it (for an entry the player changed before a save took in another
// program's write, the value it was changed from).
bool IsPlayers(const Copy& copy, size_t entry)
{
    return copy.mine[entry] != copy.disk[entry];
}

// The files the copy's store may hold when its save comes to the version `merged`: the one it
// last read or wrote, or one the save took in before (the versions from `from` on).
std::vector<std::string> StoreAt(const Copy& copy, size_t from, size_t merged)
{
    std::vector<std::string> store = copy.store;
    for (size_t v = from; v < merged; ++v) {
        const FileState& file = TheRun.versions[v].file;
        if (file.found == Found::File && std::find(store.begin(), store.end(), file.bytes) == store.end()) {
            store.push_back(file.bytes);
        }
    }
    return store;
}

// What differs between the tool's entries of the saved file and what the copy's save writes,
// "" when nothing does: each change of the player's; for an entry left alone, the value a load
// of the merged file gives where the save took that file in, or the state's own where the store
// may hold it already; where the file is gone, the save wrote its store as it was: the state's
// own, or a value of a file the store may hold.
std::string ToolEntriesDiffer(const Copy& copy, const std::vector<std::string>& store, const FileState& merged,
                              const FileView& saved)
{
    std::vector<const std::vector<std::string>*> untouched;  // the values an entry left alone may have
    const bool held = std::find(store.begin(), store.end(), merged.bytes) != store.end();
    if (merged.found == Found::File) untouched.push_back(&ViewOf(merged.bytes).tool);
    if (merged.found != Found::File || held) untouched.push_back(&copy.mine);
    if (merged.found != Found::File) {
        for (const std::string& bytes : store) untouched.push_back(&ViewOf(bytes).tool);
    }
    for (size_t i = 0; i < copy.mine.size(); ++i) {
        if (IsPlayers(copy, i)) {
            if (saved.tool[i] == copy.mine[i]) continue;
            return ToolValueNames()[i] + " (the player's " + copy.mine[i] + ", found " + saved.tool[i] + ")";
        }
        bool found = false;
        for (const std::vector<std::string>* values : untouched) found = found || (*values)[i] == saved.tool[i];
        if (!found) {
            return ToolValueNames()[i] + " (expected " + (*untouched.front())[i] + ", found " + saved.tool[i] + ")";
        }
    }
    return "";
}

// What differs between the game's entries of the saved file and those of the file the save
// merged with, "" when nothing does; where that file is gone, the save wrote the store it held,
// one of the files the store may hold.
std::string GameEntriesOfSaveDiffer(const std::vector<std::string>& store, const FileState& merged,
                                    const FileView& saved)
{
    if (merged.found == Found::File) return GameEntriesDiffer(ViewOf(merged.bytes).game, saved.game);
    std::string differs = "no file to merge with";
    for (const std::string& bytes : store) {
        differs = GameEntriesDiffer(ViewOf(bytes).game, saved.game);
        if (differs.empty()) break;
    }
    return differs;
}

// The rules of a copy's save that said saved, its file `saved` merged with the version `merged`
// of those since the save began at `from`; the copy then holds the file as saved, with nothing
// unsaved.
void CheckSaved(Copy& copy, size_t from, size_t merged, const std::string& saved)
{
    const FileState& file = TheRun.versions[merged].file;
    Expect(file.found != Found::Folder, "saved over a folder", CopyName(copy));
    const std::vector<std::string> store = StoreAt(copy, from, merged);
    const FileView& view = ViewOf(saved);
    const std::string tools = ToolEntriesDiffer(copy, store, file, view);
    Expect(tools.empty(), "saved, but the file lost a change", CopyName(copy) + ": the tool's entry " + tools);
    const std::string games = GameEntriesOfSaveDiffer(store, file, view);
    Expect(games.empty(), "saved, but the file lost a change", CopyName(copy) + ": the game's entries: " + games);
    Expect(ToolValues(copy.config) == view.tool, "the state is not what a load of the saved file gives",
           CopyName(copy) + ": " + FirstDifference(view.tool, ToolValues(copy.config)));
    Expect(ToolValues(copy.onDisk) == view.tool, "the state on disk is not what a load of the saved file gives",
           CopyName(copy) + ": " + FirstDifference(view.tool, ToolValues(copy.onDisk)));
    copy.disk = copy.mine = view.tool;
    copy.store = {saved};
    copy.unsaved = false;
    copy.config.ConfigChanged = 0;  // the main dialog, after "Configuration saved."
}

// The rules of a copy's save that failed, while the file went through the versions from `from`
// on: each change of the player's is still in the state, with the value it was changed from on
// disk; each entry the player left alone is on disk as in the state, with a value the file
// held. The copy then holds what the save left.
void CheckFailed(Copy& copy, size_t from)
{
    Expect(IniSaveError() != 0, "failed without a reason", CopyName(copy));
    const std::vector<std::string> config = ToolValues(copy.config);
    const std::vector<std::string> onDisk = ToolValues(copy.onDisk);
    std::vector<const std::vector<std::string>*> held;
    for (size_t v = from; v < TheRun.versions.size(); ++v) {
        if (TheRun.versions[v].file.found == Found::File) held.push_back(&ViewOf(TheRun.versions[v].file.bytes).tool);
    }
    for (size_t i = 0; i < config.size(); ++i) {
        const std::string entry = CopyName(copy) + ": " + ToolValueNames()[i];
        if (IsPlayers(copy, i)) {
            Expect(config[i] == copy.mine[i], "failed, and a change of the player's is gone from the state", entry);
            Expect(onDisk[i] == copy.disk[i], "failed, and what a change of the player's was made from moved on", entry);
            continue;
        }
        Expect(config[i] == onDisk[i], "failed, and an entry the player left alone became the player's", entry);
        bool fromFile = config[i] == copy.disk[i];
        for (const std::vector<std::string>* tool : held) fromFile = fromFile || (*tool)[i] == config[i];
        Expect(fromFile, "failed, and an entry the player left alone holds what no file held", entry);
    }
    copy.mine = config;
    copy.disk = onDisk;
    copy.unsaved = true;
    copy.store = StoreAt(copy, from, TheRun.versions.size());
}

// The version the save merged with, of those from `from` on: the last before its own file and
// writes after its rename, but for a write that it was free to replace.
size_t MergedVersion(const Run& run, size_t from, int result)
{
    size_t end = from + 1;
    while (end < run.versions.size() && !run.versions[end].afterSave) ++end;
    size_t merged = end - 1;
    if (result == 0 && merged > from && run.versions[merged].replaceable) --merged;
    return merged;
}

// True when the copy can save: started before, or started now with its player's changes of the
// round.
bool ReadyToSave(Run& run, Copy& copy)
{
    if (copy.started) return true;
    if (!StartCopy(copy)) return false;
    MakeChanges(copy, run.world.rounds[static_cast<size_t>(run.round)].changes[&copy == &run.copies[0] ? 0 : 1]);
    return true;
}

// A save of the other copy at a step of the save under way (started now unless it started
// before), with no fault of the first save's in its way and the first save's error kept, as in
// a process of its own. Its save is held to the rules; a save that fails leaves the file as it
// was, and one inside the first save's turn fails, since it waits for that turn.
void OtherCopySaves(Run& run, Copy& copy, FileStep step)
{
    FileFault faults[FileFaultSlots];
    std::memcpy(faults, IniFileFaults, sizeof faults);
    ClearFileFaults();
    const int firstError = SaveErrorCode;
    if (ReadyToSave(run, copy)) {
        const FileState before = FileNow();
        const size_t from = run.versions.size() - 1;
        Swap(copy);
        const uint8_t changed = Config.ConfigChanged;
        const int result = SaveConfig();
        Expect(Config.ConfigChanged == changed, "SaveConfig changed ConfigChanged", CopyName(copy));
        Swap(copy);
        if (result == 0) {
            CheckSaved(copy, from, from, FileNow().bytes);
        } else {
            Expect(FileNow() == before, "the other copy's failed save changed the file", CopyName(copy));
            CheckFailed(copy, from);
        }
        if (InTurn(step)) Expect(result != 0, "the other copy saved inside the first save's turn", CopyName(copy));
    }
    SaveErrorCode = firstError;
    std::memcpy(IniFileFaults, faults, sizeof faults);
}

// What happens at the fault's step: another program's write or the other copy's save. After the
// save's rename (its folder's sync), the save's file is taken first.
void AtTheStep()
{
    Run& run = TheRun;
    const Round& round = run.world.rounds[static_cast<size_t>(run.round)];
    const FaultPlan& plan = round.fault;
    const FileState before = FileNow();
    ++run.firings;
    const bool afterSave = plan.step == FileStep::SyncFolder;
    if (afterSave && !run.savedAtStep) {
        run.savedAtStep = true;
        run.saved = before.bytes;
        run.versions.push_back(Version{before, run.round, plan.step, Maker::Saver, false, true});
    }
    if (plan.kind == FaultKind::OtherCopySaves) {
        OtherCopySaves(run, run.copies[1 - round.saver], plan.step);
        NoteVersion(run, before, plan.step, Maker::OtherCopy, false, afterSave);
        return;
    }
    OthersAct(plan.act, plan.edits, run.round * 7 + run.firings, run.world.layout);
    const bool replaces = plan.act == Act::RewriteInPlace || plan.act == Act::RenameOver || plan.act == Act::Delete;
    NoteVersion(run, before, plan.step, Maker::Other,
                plan.step == FileStep::Replace && replaces && before.found == Found::File, afterSave);
}

// The error of the plan's failing call, as the call at its step can give it: the calls that
// follow the creation of the new temporary file (its lock, its permission bits) never report a
// taken name, which the save reads as a sweep that took the file, leaving the file to that
// sweep; there it is a refusal for good.
int FailingError(const FaultPlan& plan)
{
    const bool afterCreation = plan.step == FileStep::Hold || plan.step == FileStep::Keep;
    return afterCreation && plan.error == EEXIST ? EACCES : plan.error;
}

// Arms the fault of the plan.
void ArmThePlan(const FaultPlan& plan)
{
    switch (plan.kind) {
    case FaultKind::FailingCall: ArmFileFault(FileFault{plan.step, plan.passes, FailingError(plan), plan.times}); break;
    case FaultKind::OthersWrite:
    case FaultKind::OtherCopySaves: ArmFileFault(FileFault{plan.step, plan.passes, 0, plan.times, AtTheStep}); break;
    default: break;
    }
}

// A second save of the copy with nothing changed writes the same bytes; a write after the save's
// rename is put back to the save's file first, and the file is left as it was found.
void CheckSecondSave(Copy& copy, const std::string& saved)
{
    const FileState found = FileNow();
    PutFile(FileState{Found::File, saved});
    Swap(copy);
    const int result = SaveConfig();
    Swap(copy);
    Expect(result == 0, "a second save failed", CopyName(copy));
    Expect(FileNow() == FileState{Found::File, saved}, "a second save wrote other bytes", CopyName(copy));
    if (!(found == FileNow())) PutFile(found);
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

// One save of the copy with the fault of the plan, held to the rules with both copies.
void SaveAndCheck(Run& run, int saver, const FaultPlan& plan)
{
    Copy& copy = run.copies[saver];
    Copy& other = run.copies[1 - saver];
    const size_t from = run.versions.size() - 1;
    run.firings = 0;
    run.savedAtStep = false;
    run.saved.clear();

    Swap(copy);
    const uint8_t changed = Config.ConfigChanged;
    ArmThePlan(plan);
    const int result = SaveConfig();
    ClearFileFaults();
    Expect(result == 0 || result == -1, "SaveConfig gave neither 0 nor -1", CopyName(copy));
    Expect(Config.ConfigChanged == changed, "SaveConfig changed ConfigChanged", CopyName(copy));
    Swap(copy);

    const size_t merged = MergedVersion(run, from, result);
    if (result == 0) {
        const FileState now = FileNow();
        const std::string saved = run.savedAtStep ? run.saved : now.bytes;
        const Version& last = run.versions.back();
        const bool laterWrite = run.versions.size() - 1 > from && last.afterSave;
        Expect(now == (laterWrite ? last.file : FileState{Found::File, saved}),
               "saved, but the file is neither the save's nor a later write's", CopyName(copy));
        CheckSaved(copy, from, merged, saved);
        CheckSecondSave(copy, saved);
        if (!run.savedAtStep) {
            run.versions.push_back(Version{now, run.round, FileStep::None, Maker::Saver, false, true});
        }
    } else {
        Expect(FileNow() == run.versions.back().file, "failed, but the file is not what the other program left",
               CopyName(copy));
        CheckFailed(copy, from);
    }
    if (other.started && plan.kind != FaultKind::OtherCopySaves) CheckHeld(other);
    CheckFolder(run.world.beside);
}

// Plays one round out: the second copy's start, the players' changes, the other program's act,
// and the save.
void PlayRound(Run& run, const Round& round)
{
    Copy& second = run.copies[1];
    if (run.round == run.world.secondStart && !second.started) StartCopy(second);
    MakeChanges(run.copies[0], round.changes[0]);
    if (second.started) {
        MakeChanges(second, round.changes[1]);
    } else if (round.saver == 1) {
        ReadyToSave(run, second);
    }
    const FileState before = FileNow();
    OthersAct(round.before, round.beforeEdits, run.round * 7, run.world.layout);
    NoteVersion(run, before, FileStep::None, Maker::Other, false, false);
    if (run.copies[round.saver].started) SaveAndCheck(run, round.saver, round.fault);
}

// Empties the run's folder.
void ClearFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove_all(entry.path());
    }
}

// Plays the world out and holds the saves to the rules.
void PlayOut(const World& world)
{
    ClearFolder();
    PutBeside(world.beside);
    if (world.filePresent) WriteWholeFile(TheFile, world.loaded.data(), world.loaded.size());

    Run& run = TheRun;
    run = Run{};
    run.world = world;
    TellTheRun = TellTheStory;
    PlayersEntries = EntriesOfChanges(world);
    run.versions.push_back(Version{FileNow(), 0, FileStep::None, Maker::Start, false, false});
    StartCopy(run.copies[0]);

    for (const Round& round : world.rounds) {
        PlayRound(run, round);
        ++run.round;
    }
    // Each copy left with changes no save wrote saves them with nothing in its way.
    for (int saver = 0; saver < 2; ++saver) {
        if (run.copies[saver].started && run.copies[saver].unsaved && FileNow().found != Found::Folder) {
            SaveAndCheck(run, saver, FaultPlan{});
            Expect(!run.copies[saver].unsaved, "the save after a failed one failed", CopyName(run.copies[saver]));
        }
    }
    if (std::getenv("ZORBAX_FUZZ_STORY") != nullptr) {
        TellTheStory();
        std::fprintf(stderr, "==== played out\n");
    }

    for (Copy& copy : run.copies) IniFree(copy.config.ConfigHandle);
    // Nothing of the run outlives it, so that a run frees all it took: libFuzzer runs an input
    // that ends with more allocations than frees a second time to look for a leak.
    run = Run{};
    PlayersEntries = std::vector<EntryName>{};
    Views = std::unordered_map<std::string, FileView>{};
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
