// Two copies of setup.exe open on one game folder, their players saving changes in turn: each
// save keeps every change the other copy saved before it, since an entry its player left alone
// takes the value the file holds now.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "dialogs/resource.h"
#include "tests/together/game_file.h"
#include "tests/together/setup_process.h"
#include "tests/together/trial_support.h"

namespace {

// An entry a change sets.
struct SetEntry {
    const char* section;
    const char* name;
    const char* value;
};

// A change a player makes in the Music, Sound and Video dialog of one copy and saves.
struct PlayerChange {
    int copy;  // 0 for A, 1 for B
    const char* what;
    int list;
    int row;
    SetEntry entries[2];  // the second one's section is null when it sets one entry
};

// In the order the players save; the rows are those of the tool's lists.
constexpr PlayerChange Changes[] = {
    {0, "A's 1024x768", IDC_RESOLUTION, 7, {{"Screen Setup", "ScreenWidth", "1024"}, {"Screen Setup", "ScreenHeight", "768"}}},
    {1, "B's 44100 Hz", IDC_SAMPLE_RATE, 5, {{"Sound Setup", "MixRate", "44100"}, {}}},
    {0, "A's OpenGL Facetry", IDC_RENDERER, 2, {{"Screen Setup", "Renderer", "3"}, {}}},
    {1, "B's 24 voices", IDC_VOICES, 6, {{"Sound Setup", "NumVoices", "24"}, {}}},
};

// Makes the change in the copy's Music, Sound and Video dialog and saves; the text of the box
// that follows the save.
std::string MakeAndSave(const SetupRun& run, const PlayerChange& change)
{
    ClickButton(run.main, IDC_MUSIC_SOUND_VIDEO);
    const HWND dialog = WaitForWindow(run, SoundVideoCaption);
    if (dialog == nullptr) return "(no Music, Sound and Video dialog)";
    ChooseRow(dialog, change.list, change.row);
    ClickButton(dialog, IDOK);
    if (WaitForWindow(run, MainCaption) == nullptr) return "(the main dialog did not come back)";
    ClickButton(run.main, IDC_SAVE_CONFIGURATION);
    const BoxAnswer box = AnswerBoxOf(run, SaveCaption, IDOK);
    return box.found ? box.text : "(no box)";
}

// True when the file holds every entry the change sets.
bool Holds(const FileEntries& file, const PlayerChange& change)
{
    for (const SetEntry& entry : change.entries) {
        if (entry.section != nullptr && ValueOf(file, entry.section, entry.name) != entry.value) return false;
    }
    return true;
}

// Adds a name to a list of names separated by commas.
void AddToList(std::string& list, const char* name)
{
    list += (list.empty() ? "" : ", ") + std::string(name);
}

TEST(TwoCopies, EachSaveKeepsTheOtherCopysSavedChanges)
{
    const auto folder = FreshFolder("two-copies");
    WriteBytes(folder / "zorbax.cfg", GameFileText(0));
    SetupRun copies[2] = {StartSetup(folder), StartSetup(folder)};
    ASSERT_NE(copies[0].main, nullptr) << "copy A showed no main dialog";
    ASSERT_NE(copies[1].main, nullptr) << "copy B showed no main dialog";

    for (size_t save = 0; save < std::size(Changes); ++save) {
        const PlayerChange& change = Changes[save];
        EXPECT_EQ(MakeAndSave(copies[change.copy], change), SavedText) << change.what;
        const FileEntries file = ReadEntries(ReadBytes(folder / "zorbax.cfg"));
        std::string kept, lost;
        for (size_t earlier = 0; earlier <= save; ++earlier)
            AddToList(Holds(file, Changes[earlier]) ? kept : lost, Changes[earlier].what);
        std::printf("[   NOTE   ] after save %zu, %s: kept %s; lost %s\n", save + 1, change.what, kept.c_str(),
                    lost.empty() ? "nothing" : lost.c_str());
        EXPECT_EQ(lost, "") << "after the save of " << change.what;
        EXPECT_EQ(ValueOf(file, "Network", "Port"), "2600") << "the game's entries must stay";
    }
    EXPECT_EQ(ExitSetup(copies[0]), 0u);
    EXPECT_EQ(ExitSetup(copies[1]), 0u);
    RemoveFolder(folder);
}

} // namespace
