// Test harness for the dialogs: runs the real dialogs as the program runs them, with a scripted
// user acting inside their modal loops.
//
// A script is a list of UserSteps done in order. Each step names the caption of the window it
// acts on and waits (up to StepTimeoutMs) until that window is the modal window in front: a
// visible, enabled top-level window of the test's thread (a window that owns an open modal
// dialog or message box is disabled, so it never matches while they are open). The steps are
// carried out by a thread timer of the GUI thread, which every modal loop (the dialog
// manager's and the message box's) dispatches, so they run inside whichever loop is current.
// Actions are posted to the window like the input a person causes and take effect in that loop;
// checks run at their moment in the script and use GoogleTest's EXPECT_* macros.
//
// How each action reaches the dialog:
//   Click        BM_CLICK on the control (its button-down and button-up: focus moves to it, an
//                auto check box toggles, BN_CLICKED reaches the dialog).
//   Tab          a Tab key press through the dialog's keyboard handling (IsDialogMessage).
//   FocusOn      WM_NEXTDLGCTL to the control, as a click on it moves the focus.
//   OpenList     focus to the drop-down list, then CB_SHOWDROPDOWN (CBN_DROPDOWN reaches the dialog).
//   CloseList    CB_SHOWDROPDOWN off (CBN_CLOSEUP, and the abandoned choice, reach the dialog).
//   ChooseRow    focus to the drop-down list, then the keys Home and Down (row times), as a
//                person choosing with the keyboard: each key that moves the selection makes
//                the list send CBN_SELCHANGE.
//   PressEnter, PressEscape  the key through the dialog's keyboard handling.
//   CloseBox     WM_SYSCOMMAND SC_CLOSE, as a click on the caption's close box.
//   AnswerMessage checks a message box's text (and icon) and clicks one of its buttons.
// An action on a control that is missing, hidden or disabled fails the test and is skipped.
//
// A test, in a file tests/dialogs/NAME_test.cpp (every such file is built into dialog_tests):
//
//   using SoundVideoTest = DialogTest;               // fresh folder and configuration
//   TEST_F(SoundVideoTest, ChoosingARateStoresIt)
//   {
//       RunDialogScript(IDD_SOUND_VIDEO, SoundVideoDialogProc, {
//           ChooseRow("Music, Sound and Video", IDC_SAMPLE_RATE, 5),
//           Check("Music, Sound and Video", [](HWND) { EXPECT_EQ(Config.MixRate, 44100); }),
//           PressEscape("Music, Sound and Video"),
//       });
//   }
//
// When a step times out, or a window is still open StepTimeoutMs after the last step, the test
// fails and the harness ends every modal window left (from the front) so that the program
// under test returns; the steps not done are reported.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

inline constexpr DWORD StepTimeoutMs = 10000;

enum class StepKind { Click, Tab, FocusOn, OpenList, CloseList, ChooseRow, Key, CloseBox, Answer, Check };

struct UserStep {
    std::string window;                    // caption of the window the step waits for
    StepKind kind = StepKind::Check;
    int control = 0;                       // control number, for control actions
    int value = 0;                         // ChooseRow: row; Key: virtual key; Answer: button
    std::string text;                      // Answer: the message box text expected
    LPCSTR icon = nullptr;                 // Answer: the system icon expected (IDI_...), or null
    std::function<void(HWND)> check;       // Check: called with the window
};

UserStep Click(const char* window, int control);
UserStep Tab(const char* window);
UserStep FocusOn(const char* window, int control);
UserStep OpenList(const char* window, int control);
UserStep CloseList(const char* window, int control);
UserStep ChooseRow(const char* window, int control, int row);
UserStep PressEnter(const char* window);
UserStep PressEscape(const char* window);
UserStep CloseBox(const char* window);
// Waits for the message box with that caption, expects its text (and icon, e.g. IDI_HAND,
// when given) and clicks the button (IDOK, IDYES, IDNO).
UserStep AnswerMessage(const char* caption, const char* text, int button, LPCSTR icon = nullptr);
// Runs check on the window when it is in front.
UserStep Check(const char* window, std::function<void(HWND)> check);
// Steps that walk the tab order: expect the focus on cycle[0] as the window opens, then press
// Tab once per control, expecting each next one in turn and at last cycle[0] again. The whole walk
// is one step: each Tab goes through the dialog's keyboard handling and the focus is read right
// after it.
std::vector<UserStep> TabWalk(const char* window, const std::vector<int>& cycle);

// Runs run (a modal dialog, or the whole program) while the scripted user does the steps;
// returns run's result. Fails the test for each step that timed out or was never done.
INT_PTR RunScript(const std::vector<UserStep>& steps, const std::function<INT_PTR()>& run);
// Runs dialog templateId with proc (no owner) as RunDialog does, under the script.
INT_PTR RunDialogScript(int templateId, DLGPROC proc, const std::vector<UserStep>& steps);

// ---- Reading controls ----
bool IsTicked(HWND dialog, int control);
bool IsEnabled(HWND dialog, int control);
bool HasFocus(HWND dialog, int control);
std::string WindowText(HWND window);
std::string ControlText(HWND dialog, int control);
int ListSelection(HWND dialog, int control);                      // combo box; -1 for none
std::vector<std::string> ListRows(HWND dialog, int control);      // combo box rows in order
std::string SelectedRowText(HWND dialog, int control);            // "" for no selection

// The window of the test's thread with that caption, enabled or not (a dialog with another open
// over it is disabled); null when there is none.
HWND ThreadWindow(const char* caption);
// The visible top-level windows of the test's thread: the dialogs and message boxes open.
std::vector<HWND> ShownWindows();

// The main dialog's box for a save that met the system error: "Failed writing zorbax.cfg. Your
// changes have not been saved.", an empty line and the system's own words for the error.
std::string SaveFailedText(DWORD error);

// ---- Fixture: every test in a fresh temporary folder with a fresh configuration ----
// SetUp makes and enters a new temporary folder, sets the configuration state and the
// selection states of the Select Key and Select Function dialogs to those of a program start
// with the built-in bindings, AppInstance to the test program (whose resources hold the
// templates), the system's MIDI devices and no save faults; TearDown releases the store, clears
// the save faults, leaves the folder, takes away the links and file systems the test made through
// tests/fixtures/noted_links_and_mounts.h, and removes the folder.
class DialogTest : public testing::Test {
public:
    // Makes the folder name (UTF-8, any script) in the test's folder and makes it current.
    static void EnterGameFolder(std::u8string_view name);
    // The current folder in UTF-8, as the stand-in game records it.
    static std::string CurrentFolderText();
    // Copies the stand-in game program here as "zorbax.exe".
    static void CopyGameHere();
    static void WriteTextFile(const char* name, const std::string& text);
    static std::string ReadTextFile(const char* name);   // "" when missing
    static bool FileIsHere(const char* name);

protected:
    void SetUp() override;
    void TearDown() override;

    std::string folder;     // the temporary folder, current during the test
    std::string previous;   // the folder current before the test
};
