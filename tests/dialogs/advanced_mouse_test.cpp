// The Advanced Mouse Options dialog: scales between track bar and state, the label format,
// track bar movements with every scroll code, aiming mode, analog functions, the four
// direction buttons, and the refill after a Set only. Track bars are moved by keys on the focused
// track bar and by dragging the thumb with the mouse.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"
#include "tests/dialogs/harness.h"
#include "tests/dialogs/list_box_steps.h"

#include <commctrl.h>

namespace {

constexpr const char* Advanced = "Advanced Mouse Options";
constexpr const char* Select = "Select Function";

using AdvancedMouseTest = DialogTest;

INT_PTR RunAdvanced(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_ADVANCED_MOUSE, AdvancedMouseDialogProc, steps);
}

// Moves a track bar to position and makes it report code, as the track bar does when its thumb
// is dragged (TB_THUMBTRACK), let go (TB_THUMBPOSITION) or a movement ends (TB_ENDTRACK).
UserStep Report(int trackBar, int position, int code)
{
    return Check(Advanced, [=](HWND dialog) {
        HWND bar = GetDlgItem(dialog, trackBar);
        SendMessageA(bar, TBM_SETPOS, TRUE, position);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(bar));
    });
}

// The point in a track bar's client area where its thumb stands at position.
LPARAM ThumbPoint(HWND bar, int position)
{
    RECT channel{}, thumb{};
    SendMessageA(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int thumbWidth = thumb.right - thumb.left;
    const int travel = channel.right - channel.left - thumbWidth;
    const int x = channel.left + thumbWidth / 2 + (position + 40) * travel / 80;
    return MAKELPARAM(x, (thumb.top + thumb.bottom) / 2);
}

// Mouse steps on a track bar's thumb: press it where it stands, move it to a position
// (the button held), let it go.
UserStep PressThumb(int trackBar)
{
    return Check(Advanced, [=](HWND dialog) {
        HWND bar = GetDlgItem(dialog, trackBar);
        PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, ThumbPoint(bar, TrackBarPosition(dialog, trackBar)));
    });
}
UserStep MoveThumb(int trackBar, int position)
{
    return Check(Advanced, [=](HWND dialog) {
        HWND bar = GetDlgItem(dialog, trackBar);
        PostMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, ThumbPoint(bar, position));
    });
}
UserStep ReleaseThumb(int trackBar)
{
    return Check(Advanced, [=](HWND dialog) {
        HWND bar = GetDlgItem(dialog, trackBar);
        PostMessageA(bar, WM_LBUTTONUP, 0, ThumbPoint(bar, TrackBarPosition(dialog, trackBar)));
    });
}

// Expects a track bar's position, its label and the stored scale of its axis.
UserStep ExpectScale(int axis, int position, std::string label, int32_t scale)
{
    return Check(Advanced, [=](HWND dialog) {
        SCOPED_TRACE(label);
        EXPECT_EQ(TrackBarPosition(dialog, axis == 0 ? IDC_X_SCALE : IDC_Y_SCALE), position);
        EXPECT_EQ(ControlText(dialog, axis == 0 ? IDC_X_SCALE_LABEL : IDC_Y_SCALE_LABEL), label);
        EXPECT_EQ(Config.MouseAnalogScale[axis], scale);
    });
}

TEST_F(AdvancedMouseTest, OpensWithTheScalesInTenthsRoundedUp)
{
    struct Case { int32_t scale; int position; const char* label; };
    const Case cases[] = {
        {65536, 10, " 1.0"},
        {65537, 11, " 1.1"},           // a ceiling, not the nearest tenth
        {-65536, -10, "-1.0"},
        {-6553, 0, " 0.0"},
        {-163840, -25, "-2.5"},        // negative multiples of 5 come back exactly
        {-19660, -2, "-0.2"},          // what -3 stores comes back as -2
        {0, 0, " 0.0"},
        {262144, 40, " 4.0"},
        {16 * 65536, 40, " 16.0"},     // held at the end, the label shows the stored scale
        {-5 * 65536, -40, "-5.0"},
    };
    for (const Case& c : cases) {
        Config.MouseAnalogScale[0] = c.scale;
        Config.MouseAnalogScale[1] = c.scale;
        RunAdvanced({
            ExpectScale(0, c.position, c.label, c.scale),
            ExpectScale(1, c.position, c.label, c.scale),
            Click(Advanced, IDOK),
        });
        EXPECT_EQ(Config.ConfigChanged, 0);
    }
}

TEST_F(AdvancedMouseTest, KeysOnTheTrackBarStoreEachStep)
{
    // Arrows move by 0.1, Page Up and Page Down by 1.0, Home and End to the ends; each key
    // reports its step and then the end of the movement.
    struct Case { int key; int position; const char* label; int32_t scale; };
    const Case cases[] = {
        {VK_RIGHT, 11, " 1.1", 72089},
        {VK_PRIOR, 1, " 0.1", 6553},
        {VK_LEFT, 0, " 0.0", 0},
        {VK_LEFT, -1, "-0.1", -6553},
        {VK_NEXT, 9, " 0.9", 58982},
        {VK_HOME, -40, "-4.0", -262144},
        {VK_END, 40, " 4.0", 262144},
    };
    std::vector<UserStep> steps{FocusOn(Advanced, IDC_X_SCALE)};
    for (const Case& c : cases) {
        steps.push_back(PressKey(Advanced, c.key));
        steps.push_back(ExpectScale(0, c.position, c.label, c.scale));
        steps.push_back(ExpectScale(1, 10, " 1.0", 65536));
    }
    steps.push_back(Click(Advanced, IDOK));
    RunAdvanced(steps);
    EXPECT_EQ(Config.ConfigChanged, 1);
}

TEST_F(AdvancedMouseTest, DraggingTheThumbStoresEachPosition)
{
    RunAdvanced({
        PressThumb(IDC_Y_SCALE),
        MoveThumb(IDC_Y_SCALE, 25),
        ExpectScale(1, 25, " 2.5", 163840),
        MoveThumb(IDC_Y_SCALE, -25),
        ExpectScale(1, -25, "-2.5", -163840),
        ReleaseThumb(IDC_Y_SCALE),
        ExpectScale(1, -25, "-2.5", -163840),
        ExpectScale(0, 10, " 1.0", 65536),
        Click(Advanced, IDOK),
    });
    EXPECT_EQ(Config.ConfigChanged, 1);
}

TEST_F(AdvancedMouseTest, EveryScrollCodeOfTheTrackBarIsStored)
{
    // Each scroll code at a position of its own, reported as the track bar reports it (keys and
    // the mouse above make these codes too, but not each one at a chosen position).
    const int codes[] = {TB_LINEUP, TB_LINEDOWN, TB_PAGEUP, TB_PAGEDOWN, TB_THUMBPOSITION,
                         TB_THUMBTRACK, TB_TOP, TB_BOTTOM, TB_ENDTRACK};
    std::vector<UserStep> steps;
    int position = -35;
    for (int code : codes) {
        position += 7;
        const int32_t scale = position * 65536 / 10;
        char label[16];
        std::snprintf(label, sizeof label, "%c%d.%d", position < 0 ? '-' : ' ', std::abs(position) / 10,
                      std::abs(position) % 10);
        steps.push_back(Report(IDC_Y_SCALE, position, code));
        steps.push_back(ExpectScale(1, position, label, scale));
    }
    steps.push_back(Click(Advanced, IDOK));
    RunAdvanced(steps);
    EXPECT_EQ(Config.MouseAnalogScale[0], 65536);
}

TEST_F(AdvancedMouseTest, RefillAfterASetOnlyBringsNegativePositionsNearerZero)
{
    // -25 stores -2.5 exactly and comes back; -3 comes back as -2 with the stored value kept.
    // A cancelled selection refills nothing, so the track bars stay where the user left them.
    Config.MouseDigitalAxes[2] = GameFunctionNames[11];
    struct Case { int position; int finish; int shownAfter; const char* label; int32_t scale; };
    const Case cases[] = {
        {-25, IDOK, -25, "-2.5", -163840},
        {-3, IDOK, -2, "-0.2", -19660},
        {-3, IDCANCEL, -3, "-0.3", -19660},
    };
    for (const Case& c : cases) {
        RunAdvanced({
            Report(IDC_X_SCALE, c.position, TB_THUMBTRACK),
            Report(IDC_X_SCALE, c.position, TB_ENDTRACK),
            Click(Advanced, IDC_DIGITAL_UP),
            Click(Select, c.finish),
            ExpectScale(0, c.shownAfter, c.label, c.scale),
            Click(Advanced, IDOK),
        });
    }
}

TEST_F(AdvancedMouseTest, AimingModeRadioButtons)
{
    Config.MouseAiming = 5;
    RunAdvanced({
        Check(Advanced, [](HWND dialog) {
            EXPECT_TRUE(IsTicked(dialog, IDC_MOMENTARY));
            EXPECT_FALSE(IsTicked(dialog, IDC_TOGGLE));
        }),
        Click(Advanced, IDC_TOGGLE),
        Check(Advanced, [](HWND dialog) {
            EXPECT_EQ(Config.MouseAiming, 0);
            EXPECT_EQ(Config.ConfigChanged, 1);
            EXPECT_FALSE(IsTicked(dialog, IDC_MOMENTARY));
        }),
        Click(Advanced, IDC_MOMENTARY),
        Check(Advanced, [](HWND) { EXPECT_EQ(Config.MouseAiming, 1); }),
        Click(Advanced, IDOK),
    });
    Config.ConfigChanged = 0;
    RunAdvanced({Click(Advanced, IDC_MOMENTARY), Click(Advanced, IDOK)});   // already chosen
    EXPECT_EQ(Config.ConfigChanged, 1);
    EXPECT_EQ(Config.MouseAiming, 1);
}

TEST_F(AdvancedMouseTest, AnalogListsStoreTheRowLessOne)
{
    Config.MouseAnalogAxes[0] = -1;
    Config.MouseAnalogAxes[1] = 7;   // out of range: no row, kept until the list reports
    RunAdvanced({
        Check(Advanced, [](HWND dialog) {
            const std::vector<std::string> rows = {"", "analog_turning", "analog_strafing", "analog_moving"};
            EXPECT_EQ(ListRows(dialog, IDC_ANALOG_X), rows);
            EXPECT_EQ(ListRows(dialog, IDC_ANALOG_Y), rows);
            EXPECT_EQ(ListSelection(dialog, IDC_ANALOG_X), 0);
            EXPECT_EQ(ListSelection(dialog, IDC_ANALOG_Y), -1);
        }),
        ChooseRow(Advanced, IDC_ANALOG_X, 2),
        Check(Advanced, [](HWND) {
            EXPECT_EQ(Config.MouseAnalogAxes[0], 1);
            EXPECT_EQ(Config.MouseAnalogAxes[1], 7);
        }),
        ChooseRow(Advanced, IDC_ANALOG_X, 0),
        Check(Advanced, [](HWND) { EXPECT_EQ(Config.MouseAnalogAxes[0], -1); }),
        ChooseRow(Advanced, IDC_ANALOG_Y, 3),
        Click(Advanced, IDOK),
    });
    EXPECT_EQ(Config.MouseAnalogAxes[1], 2);
    EXPECT_EQ(Config.ConfigChanged, 1);

    Config.ConfigChanged = 0;   // opening the list without a new choice is a change too
    RunAdvanced({OpenList(Advanced, IDC_ANALOG_Y), CloseList(Advanced, IDC_ANALOG_Y), Click(Advanced, IDOK)});
    EXPECT_EQ(Config.MouseAnalogAxes[1], 2);
    EXPECT_EQ(Config.ConfigChanged, 1);
}

TEST_F(AdvancedMouseTest, DirectionButtonsHandTheirDirectionToSelectFunction)
{
    struct Case { int button; int direction; const char* label; };
    const Case cases[] = {
        {IDC_DIGITAL_UP, 2, "Mouse Digital Up"},
        {IDC_DIGITAL_LEFT, 0, "Mouse Digital Left"},
        {IDC_DIGITAL_RIGHT, 1, "Mouse Digital Right"},
        {IDC_DIGITAL_DOWN, 3, "Mouse Digital Cown"},
    };
    MouseTargetClicked = 1;
    std::vector<UserStep> steps;
    for (const Case& c : cases) {
        steps.push_back(Click(Advanced, c.button));
        steps.push_back(Check(Select, [c](HWND dialog) {
            EXPECT_EQ(MouseTargetKind, MouseTargetDigitalAxis);
            EXPECT_EQ(MouseTargetIndex, c.direction);
            EXPECT_EQ(MouseTargetClicked, 0);
            EXPECT_EQ(ControlText(dialog, IDC_SELECT_TARGET), c.label);
        }));
        steps.push_back(Click(Select, IDCANCEL));
    }
    steps.push_back(Click(Advanced, IDOK));
    RunAdvanced(steps);
    EXPECT_EQ(Config.ConfigChanged, 0);   // a cancelled selection is no change here
}

TEST_F(AdvancedMouseTest, DirectionButtonsShowTheirFunctionsAfterASet)
{
    Config.MouseDigitalAxes[3] = GameFunctionNames[10];
    RunAdvanced({
        Check(Advanced, [](HWND dialog) {
            EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_LEFT), "");
            EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_DOWN), "Crouch");
        }),
        Click(Advanced, IDC_DIGITAL_LEFT),
        Click(Select, IDC_SELECT_NONE),
        ClickRow(Select, IDC_SELECT_LIST, 15),
        Click(Select, IDOK),
        Click(Advanced, IDC_DIGITAL_DOWN),
        Click(Select, IDC_SELECT_NONE),
        Click(Select, IDOK),
        Check(Advanced, [](HWND dialog) {
            EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_LEFT), "Strafe_Left");
            EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_DOWN), "");
            EXPECT_EQ(ControlText(dialog, IDC_DIGITAL_UP), "");
        }),
        PressEscape(Advanced),
    });
    EXPECT_EQ(Config.MouseDigitalAxes[0], GameFunctionNames[15]);
    EXPECT_STREQ(Config.MouseDigitalAxes[3], "");
    EXPECT_EQ(Config.ConfigChanged, 1);
}

}  // namespace
