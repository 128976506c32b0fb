// The Music, Sound and Video dialog: what filling shows, what each control stores, and the
// notifications that mark the configuration as changed without a change of value.
#include "tests/dialogs/harness.h"

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/midi_devices.h"
#include "dialogs/resource.h"

namespace {

// Every step finds the dialog by this caption, so it must match the template's title exactly; the
// first test also checks the window text against it.
constexpr const char* SoundVideo = "Music, Sound and Video";

using SoundVideoTest = DialogTest;

// Three devices; the second one's name cannot be read.
constexpr const char* ThreeDeviceNames[] = {"Soft Synth", nullptr, "Wavetable"};
// A count and a name table; the null second name is what makes the list show "MIDI device 1" in
// that row, numbered by its index.
constexpr MidiDeviceList ThreeDevices = {3, ThreeDeviceNames};
// Zero devices and no table, for the case where music must stay off over an empty list.
constexpr MidiDeviceList NoDevices = {0, nullptr};

// Opens the dialog, runs check on it as filled, and closes it with Close.
void CheckFilled(const std::function<void(HWND)>& check)
{
    // Clicking IDOK ends the dialog with 0, which this asserts; Escape ends it with 0 too in the
    // tests below.
    EXPECT_EQ(RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc,
                              {Check(SoundVideo, check), Click(SoundVideo, IDOK)}), 0);
}

// The sound settings stay open to change whether sound is on or off.
void ExpectSoundControlsUsable(HWND dialog)
{
    // IDC_16BIT is checked along with IDC_8BIT. FillTicksTheBoxesForTheSettings calls this with
    // FXDevice -1, so sound being off must not disable any of these.
    for (int control : {IDC_VOICES, IDC_8BIT, IDC_16BIT, IDC_SAMPLE_RATE})
        EXPECT_TRUE(IsEnabled(dialog, control)) << control;
}

TEST_F(SoundVideoTest, ListsShowTheTablesAndTheDialogHasNoCloseBox)
{
    // Set before the dialog runs, since filling builds the music list from whatever this points
    // to.
    MidiDeviceOverride = &ThreeDevices;
    CheckFilled([](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), SoundVideo);
        // With WS_SYSMENU cleared the caption has no system menu and so no close box.
        EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU, 0);
        // Row 1 shows a made-up name in place of the unreadable one, so the row count stays equal
        // to the device count.
        EXPECT_EQ(ListRows(dialog, IDC_MUSIC_DEVICE),
                  (std::vector<std::string>{"Soft Synth", "MIDI device 1", "Wavetable"}));
        EXPECT_EQ(ListRows(dialog, IDC_VOICES),
                  (std::vector<std::string>{"1", "2", "4", "8", "12", "16", "24", "32"}));
        EXPECT_EQ(ListRows(dialog, IDC_SAMPLE_RATE),
                  (std::vector<std::string>{"8000 Hz", "11025 Hz", "16000 Hz", "22050 Hz", "32000 Hz",
                                            "44100 Hz", "48000 Hz"}));
        EXPECT_EQ(ListRows(dialog, IDC_RESOLUTION),
                  (std::vector<std::string>{"320x200", "320x240", "400x300", "512x384", "640x400", "640x480",
                                            "800x600", "1024x768", "1152x864", "1280x960", "1280x1024"}));
        EXPECT_EQ(ListRows(dialog, IDC_RENDERER),
                  (std::vector<std::string>{"Classic", "Software Facetry", "OpenGL Facetry"}));
    });
}

// Tab goes through the controls in template order, visiting the chosen sample size only.
TEST_F(SoundVideoTest, TabVisitsTheControlsInTemplateOrder)
{
    MidiDeviceOverride = &ThreeDevices;
    // Tab enters a radio group only at its ticked button, so IDC_16BIT is left out while 8-bit is
    // the ticked size; IDOK is the last stop.
    std::vector<UserStep> steps = TabWalk(SoundVideo, {IDC_MUSIC_ENABLED, IDC_MUSIC_DEVICE, IDC_SOUND_ENABLED,
                                                       IDC_VOICES, IDC_8BIT, IDC_SAMPLE_RATE, IDC_RESOLUTION,
                                                       IDC_FULLSCREEN, IDC_RENDERER, IDOK});
    steps.push_back(Click(SoundVideo, IDOK));
    EXPECT_EQ(RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, steps), 0);
}

// Voices and rates select the last row not above the setting; the resolution the closest row
// (ties to the later row); the renderer its id's row. Nothing is stored back.
TEST_F(SoundVideoTest, FillPicksTheRowsForTheSettings)
{
    struct Case {
        int32_t voices, rate, width, height, renderer;
        const char* voicesRow;
        const char* rateRow;
        const char* resolutionRow;
        const char* rendererRow;
    };
    // Worked rows: 10 voices fall between 8 and 12 and show 8, and 0 or -4 fall below every row
    // and show the first. The expected resolutions match the row nearest in pixel count: 640x440
    // is 281600 pixels, 25600 from both 640x400 and 640x480, and the later row is expected.
    // Renderer ids 2 and 3 show rows 1 and 2, and any other id shows Classic.
    constexpr Case cases[] = {
        {8, 22050, 640, 480, 0, "8", "22050 Hz", "640x480", "Classic"},
        {10, 20000, 1000, 760, 1, "8", "16000 Hz", "1024x768", "Classic"},
        {0, 7999, 800, 480, 2, "1", "8000 Hz", "640x480", "Software Facetry"},
        {100, 96000, 640, 350, 3, "32", "48000 Hz", "512x384", "OpenGL Facetry"},
        {-4, -1, 640, 440, -1, "1", "8000 Hz", "640x480", "Classic"},
        {12, 44100, 320, 220, 4, "12", "44100 Hz", "320x240", "Classic"},
        {31, 48000, 300, 180, 0, "24", "48000 Hz", "320x200", "Classic"},
        {32, 8000, 1600, 1200, 0, "32", "8000 Hz", "1280x1024", "Classic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voices << " voices, " << c.rate << " Hz, " << c.width << "x"
                                        << c.height << ", renderer " << c.renderer);
        // The settings go straight into Config before each run, since filling reads them when the
        // dialog opens.
        Config.NumVoices = c.voices;
        Config.MixRate = c.rate;
        Config.ScreenWidth = c.width;
        Config.ScreenHeight = c.height;
        Config.Renderer = c.renderer;
        CheckFilled([&c](HWND dialog) {
            EXPECT_EQ(SelectedRowText(dialog, IDC_VOICES), c.voicesRow);
            EXPECT_EQ(SelectedRowText(dialog, IDC_SAMPLE_RATE), c.rateRow);
            EXPECT_EQ(SelectedRowText(dialog, IDC_RESOLUTION), c.resolutionRow);
            EXPECT_EQ(SelectedRowText(dialog, IDC_RENDERER), c.rendererRow);
        });
        // Filling only selects rows. Settings no row matches, such as 10 voices or 1000x760, are
        // left as written, and nothing is marked changed. ConfigChanged is not reset inside the
        // loop, so a stray mark in one case would also fail the later ones.
        EXPECT_EQ(Config.NumVoices, c.voices);
        EXPECT_EQ(Config.MixRate, c.rate);
        EXPECT_EQ(Config.ScreenWidth, c.width);
        EXPECT_EQ(Config.ScreenHeight, c.height);
        EXPECT_EQ(Config.Renderer, c.renderer);
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

TEST_F(SoundVideoTest, FillTicksTheBoxesForTheSettings)
{
    // Among these cases FXDevice -1 alone unticks sound, NumBits 12 ticks 16-bit as 16 does, and
    // ScreenMode 2 ticks fullscreen as 1 does.
    struct Case { int32_t fxDevice, numBits, screenMode; bool sound, eightBit, sixteenBit, fullscreen; };
    constexpr Case cases[] = {
        {0, 8, 1, true, true, false, true},
        {-1, 16, 0, false, false, true, false},
        {3, 12, 2, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "FXDevice " << c.fxDevice << ", NumBits " << c.numBits
                                        << ", ScreenMode " << c.screenMode);
        Config.FXDevice = c.fxDevice;
        Config.NumBits = c.numBits;
        Config.ScreenMode = c.screenMode;
        CheckFilled([&c](HWND dialog) {
            EXPECT_EQ(IsTicked(dialog, IDC_SOUND_ENABLED), c.sound);
            EXPECT_EQ(IsTicked(dialog, IDC_8BIT), c.eightBit);
            EXPECT_EQ(IsTicked(dialog, IDC_16BIT), c.sixteenBit);
            EXPECT_EQ(IsTicked(dialog, IDC_FULLSCREEN), c.fullscreen);
            ExpectSoundControlsUsable(dialog);
        });
        // NumBits 12 and ScreenMode 2 come back unchanged, so the boxes show them without
        // rewriting them.
        EXPECT_EQ(Config.NumBits, c.numBits);
        EXPECT_EQ(Config.ScreenMode, c.screenMode);
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

TEST_F(SoundVideoTest, MusicDevicePastTheLastBecomesTheLast)
{
    struct Case { int32_t device; int32_t shown; const char* row; };
    // Device 3 is one past the last of three and 5 is further past; both show and store 2, while
    // 1, in range, is kept.
    constexpr Case cases[] = {{1, 1, "MIDI device 1"}, {3, 2, "Wavetable"}, {5, 2, "Wavetable"}};
    MidiDeviceOverride = &ThreeDevices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Config.MusicDevice = c.device;
        CheckFilled([&c](HWND dialog) {
            EXPECT_TRUE(IsTicked(dialog, IDC_MUSIC_ENABLED));
            EXPECT_TRUE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            EXPECT_EQ(SelectedRowText(dialog, IDC_MUSIC_DEVICE), c.row);
        });
        // Unlike the other fill tests, the setting is rewritten here to the shown device, yet
        // ConfigChanged stays 0.
        EXPECT_EQ(Config.MusicDevice, c.shown);
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

// Without devices music is shown ticked over an empty list but turned off, and stays off.
TEST_F(SoundVideoTest, NoMusicDevicesTurnMusicOff)
{
    // With no rows, the music list has no device number to give.
    MidiDeviceOverride = &NoDevices;
    INT_PTR result = RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, {
        Check(SoundVideo, [](HWND dialog) {
            EXPECT_TRUE(IsTicked(dialog, IDC_MUSIC_ENABLED));
            EXPECT_TRUE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            EXPECT_TRUE(ListRows(dialog, IDC_MUSIC_DEVICE).empty());
            EXPECT_EQ(ListSelection(dialog, IDC_MUSIC_DEVICE), -1);
            // The box is ticked but the setting is -1, so music stays off even though the dialog
            // shows it on.
            EXPECT_EQ(Config.MusicDevice, -1);
            EXPECT_EQ(Config.ConfigChanged, 0);
        }),
        Click(SoundVideo, IDC_MUSIC_ENABLED),
        Check(SoundVideo, [](HWND dialog) {
            EXPECT_FALSE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            EXPECT_EQ(Config.MusicDevice, -1);
        }),
        Click(SoundVideo, IDC_MUSIC_ENABLED),
        Check(SoundVideo, [](HWND dialog) {
            // Ticking again enables the list, but with no row to take, the setting stays -1.
            EXPECT_TRUE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            EXPECT_EQ(Config.MusicDevice, -1);
        }),
        Click(SoundVideo, IDOK),
    });
    EXPECT_EQ(result, 0);
}

// Music off shows the first device in a disabled list; turning it on plays on that device,
// and choosing another device stores its number.
TEST_F(SoundVideoTest, MusicOffThenOnThenAnotherDevice)
{
    MidiDeviceOverride = &ThreeDevices;
    // -1 means music off, which fills the box unticked and the list disabled, with its first row
    // shown.
    Config.MusicDevice = -1;
    INT_PTR result = RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, {
        Check(SoundVideo, [](HWND dialog) {
            EXPECT_FALSE(IsTicked(dialog, IDC_MUSIC_ENABLED));
            EXPECT_FALSE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            EXPECT_EQ(SelectedRowText(dialog, IDC_MUSIC_DEVICE), "Soft Synth");
        }),
        Click(SoundVideo, IDC_MUSIC_ENABLED),
        Check(SoundVideo, [](HWND dialog) {
            EXPECT_TRUE(IsEnabled(dialog, IDC_MUSIC_DEVICE));
            // Ticking takes the shown row, the first device, and marks a change; unticking later
            // writes -1 back.
            EXPECT_EQ(Config.MusicDevice, 0);
            EXPECT_EQ(Config.ConfigChanged, 1);
        }),
        ChooseRow(SoundVideo, IDC_MUSIC_DEVICE, 2),
        Check(SoundVideo, [](HWND) { EXPECT_EQ(Config.MusicDevice, 2); }),
        Click(SoundVideo, IDC_MUSIC_ENABLED),
        Check(SoundVideo, [](HWND) { EXPECT_EQ(Config.MusicDevice, -1); }),
        PressEscape(SoundVideo),
    });
    // Escape closes with 0, the same result as OK.
    EXPECT_EQ(result, 0);
}

// Each control stores what it shows and marks the configuration as changed.
TEST_F(SoundVideoTest, EachControlStoresItsSetting)
{
    struct Case { const char* name; std::vector<UserStep> act; std::function<void()> expect; };
    const Case cases[] = {
        {"sound off", {Click(SoundVideo, IDC_SOUND_ENABLED), Check(SoundVideo, ExpectSoundControlsUsable)},
         [] { EXPECT_EQ(Config.FXDevice, -1); }},
        {"sound off and on", {Click(SoundVideo, IDC_SOUND_ENABLED), Click(SoundVideo, IDC_SOUND_ENABLED)},
         [] { EXPECT_EQ(Config.FXDevice, 0); }},
        {"voices", {ChooseRow(SoundVideo, IDC_VOICES, 7)}, [] { EXPECT_EQ(Config.NumVoices, 32); }},
        {"16-bit", {Click(SoundVideo, IDC_16BIT)}, [] { EXPECT_EQ(Config.NumBits, 16); }},
        {"16-bit then 8-bit", {Click(SoundVideo, IDC_16BIT), Click(SoundVideo, IDC_8BIT)},
         [] { EXPECT_EQ(Config.NumBits, 8); }},
        {"sample rate", {ChooseRow(SoundVideo, IDC_SAMPLE_RATE, 5)}, [] { EXPECT_EQ(Config.MixRate, 44100); }},
        {"resolution", {ChooseRow(SoundVideo, IDC_RESOLUTION, 7)},
         [] {
             EXPECT_EQ(Config.ScreenWidth, 1024);
             EXPECT_EQ(Config.ScreenHeight, 768);
         }},
        {"fullscreen off", {Click(SoundVideo, IDC_FULLSCREEN)}, [] { EXPECT_EQ(Config.ScreenMode, 0); }},
        {"fullscreen off and on", {Click(SoundVideo, IDC_FULLSCREEN), Click(SoundVideo, IDC_FULLSCREEN)},
         [] { EXPECT_EQ(Config.ScreenMode, 1); }},
        {"Software Facetry", {ChooseRow(SoundVideo, IDC_RENDERER, 1)}, [] { EXPECT_EQ(Config.Renderer, 2); }},
        {"OpenGL Facetry", {ChooseRow(SoundVideo, IDC_RENDERER, 2)}, [] { EXPECT_EQ(Config.Renderer, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ConfigState for each case keeps one case's stored values and change mark from
        // leaking into the next.
        Config = ConfigState{};
        // The reset also resets the module handle, so it is put back before the dialog is created.
        Config.AppInstance = GetModuleHandleA(nullptr);
        std::vector<UserStep> steps = c.act;
        // The check runs while the dialog is still open, so it sees what the control stored at
        // once, not anything done at close.
        steps.push_back(Check(SoundVideo, [&c](HWND) {
            c.expect();
            EXPECT_EQ(Config.ConfigChanged, 1);
        }));
        steps.push_back(Click(SoundVideo, IDOK));
        EXPECT_EQ(RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, steps), 0);
    }
}

// A list stores its selection again on every report it makes, so merely giving it the focus or
// opening and closing it marks a change (and replaces a setting no row matched); so does a
// click on the radio button already chosen. Closing the dialog marks nothing.
TEST_F(SoundVideoTest, ReportsWithoutAChoiceStillMarkAChange)
{
    struct Case { const char* name; std::vector<UserStep> act; std::function<void()> expect; };
    const Case cases[] = {
        {"Tab from music box to music list", {Tab(SoundVideo)}, [] { EXPECT_EQ(Config.MusicDevice, 0); }},
        {"focus on voices", {FocusOn(SoundVideo, IDC_VOICES)}, [] { EXPECT_EQ(Config.NumVoices, 8); }},
        {"open and close resolutions",
         {OpenList(SoundVideo, IDC_RESOLUTION), CloseList(SoundVideo, IDC_RESOLUTION)},
         [] {
             EXPECT_EQ(Config.ScreenWidth, 1024);
             EXPECT_EQ(Config.ScreenHeight, 768);
         }},
        {"chosen radio clicked", {Click(SoundVideo, IDC_16BIT)}, [] { EXPECT_EQ(Config.NumBits, 16); }},
        {"close only", {}, [] { EXPECT_EQ(Config.ConfigChanged, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config = ConfigState{};
        Config.AppInstance = GetModuleHandleA(nullptr);
        MidiDeviceOverride = &ThreeDevices;
        // 10 voices and 1000x760 match no row, so a stored 8 or 1024x768 shows that the list wrote
        // back its shown row instead of leaving the setting alone.
        Config.NumVoices = 10;       // no row: 8 is shown
        Config.NumBits = 16;
        Config.ScreenWidth = 1000;   // no row: 1024x768 is shown
        Config.ScreenHeight = 760;
        std::vector<UserStep> steps = c.act;
        // Escape closes each case, and c.expect() afterwards still sees the stored values, so
        // closing does not restore them.
        steps.push_back(PressEscape(SoundVideo));
        EXPECT_EQ(RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, steps), 0);
        c.expect();
        // Only "close only" has no steps; its own expect checks that closing left ConfigChanged at
        // 0, which this check would contradict.
        if (!c.act.empty()) {
            EXPECT_EQ(Config.ConfigChanged, 1);
        }
    }
}

}  // namespace
