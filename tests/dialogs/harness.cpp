// The scripted user of the dialog tests and the per-test folder; see harness.h.
#include "tests/dialogs/harness.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/midi_devices.h"
#include "files/file_fault.h"
#include "tests/fixtures/noted_links_and_mounts.h"

// ---- Steps ----

// A step of that kind on window; the other fields keep their defaults.
static UserStep MakeStep(const char* window, StepKind kind, int control = 0, int value = 0)
{
    UserStep step;
    step.window = window;
    step.kind = kind;
    step.control = control;
    step.value = value;
    return step;
}

UserStep Click(const char* window, int control) { return MakeStep(window, StepKind::Click, control); }
UserStep Tab(const char* window) { return MakeStep(window, StepKind::Tab); }
UserStep FocusOn(const char* window, int control) { return MakeStep(window, StepKind::FocusOn, control); }
UserStep OpenList(const char* window, int control) { return MakeStep(window, StepKind::OpenList, control); }
UserStep CloseList(const char* window, int control) { return MakeStep(window, StepKind::CloseList, control); }
UserStep ChooseRow(const char* window, int control, int row) { return MakeStep(window, StepKind::ChooseRow, control, row); }
UserStep PressEnter(const char* window) { return MakeStep(window, StepKind::Key, 0, VK_RETURN); }
UserStep PressEscape(const char* window) { return MakeStep(window, StepKind::Key, 0, VK_ESCAPE); }
UserStep CloseBox(const char* window) { return MakeStep(window, StepKind::CloseBox); }

UserStep AnswerMessage(const char* caption, const char* text, int button, LPCSTR icon)
{
    UserStep step = MakeStep(caption, StepKind::Answer, 0, button);
    step.text = text;
    step.icon = icon;
    return step;
}

UserStep Check(const char* window, std::function<void(HWND)> check)
{
    UserStep step = MakeStep(window, StepKind::Check);
    step.check = std::move(check);
    return step;
}

// The window a key pressed in the window goes to: its focused control, or the window itself.
static HWND KeyTarget(HWND window)
{
    HWND focus = GetFocus();
    return focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
}

// Presses Tab in the dialog at once: the key goes through the dialog's keyboard handling
// (IsDialogMessage) as the modal loop would take it, so that the focus it moves can be read
// right after, whatever else the loop has queued.
static void PressTabNow(HWND dialog)
{
    HWND target = KeyTarget(dialog);
    MSG down = {target, WM_KEYDOWN, VK_TAB, 1, static_cast<DWORD>(GetMessageTime()), {}};
    MSG up = {target, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u), static_cast<DWORD>(GetMessageTime()), {}};
    IsDialogMessageA(dialog, &down);
    IsDialogMessageA(dialog, &up);
}

std::vector<UserStep> TabWalk(const char* window, const std::vector<int>& cycle)
{
    // One step for the whole walk: nothing the system does between two steps (a window it
    // activates while it starts, say) can take the focus away half-way.
    return {Check(window, [cycle](HWND dialog) {
        for (size_t next = 0; next <= cycle.size(); ++next) {
            const int control = cycle[next % cycle.size()];
            if (next > 0) PressTabNow(dialog);
            EXPECT_TRUE(HasFocus(dialog, control)) << "control " << control << " after " << next << " Tab";
        }
    })};
}

// A readable name of the step for failure messages.
static std::string Describe(const UserStep& step)
{
    static constexpr const char* Names[] = {"Click", "Tab", "FocusOn", "OpenList", "CloseList",
                                            "ChooseRow", "Key", "CloseBox", "AnswerMessage", "Check"};
    std::ostringstream text;
    text << Names[static_cast<int>(step.kind)] << " in \"" << step.window << "\"";
    if (step.control != 0) text << " control " << step.control;
    if (step.kind == StepKind::ChooseRow || step.kind == StepKind::Key) text << " value " << step.value;
    if (!step.text.empty()) text << " text \"" << step.text << "\"";
    return text.str();
}

// ---- Reading windows and controls ----

std::string WindowText(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ControlText(HWND dialog, int control) { return WindowText(GetDlgItem(dialog, control)); }
bool IsTicked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
bool IsEnabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }
bool HasFocus(HWND dialog, int control) { return GetFocus() == GetDlgItem(dialog, control); }

int ListSelection(HWND dialog, int control)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

// Text of one combo box row.
static std::string RowText(HWND dialog, int control, int row)
{
    char text[256] = {};
    SendDlgItemMessageA(dialog, control, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::string> ListRows(HWND dialog, int control)
{
    std::vector<std::string> rows;
    int count = static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) rows.push_back(RowText(dialog, control, row));
    return rows;
}

std::string SelectedRowText(HWND dialog, int control)
{
    int row = ListSelection(dialog, control);
    return row < 0 ? std::string() : RowText(dialog, control, row);
}

// EnumThreadWindows callback: keeps the first window with the caption.
static BOOL CALLBACK MatchCaption(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<std::pair<const char*, HWND>*>(lParam);
    if (WindowText(window) != search->first) return TRUE;
    search->second = window;
    return FALSE;
}

HWND ThreadWindow(const char* caption)
{
    std::pair<const char*, HWND> search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// EnumThreadWindows callback: collects the visible windows.
static BOOL CALLBACK CollectShown(HWND window, LPARAM lParam)
{
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

std::vector<HWND> ShownWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectShown, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::string SaveFailedText(DWORD error)
{
    char reason[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  reason, sizeof(reason), nullptr);
    EXPECT_GT(length, 0u) << "the system has no words for error " << error;
    std::string text = reason;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return "Failed writing zorbax.cfg. Your changes have not been saved.\n\n" + text;
}

// ---- The script runner ----

struct ScriptRun {
    const std::vector<UserStep>* steps = nullptr;
    size_t next = 0;              // the step to do next
    DWORD waitingSince = 0;       // when the next step began to wait for its window
    bool aborting = false;        // a step timed out: end the modal windows left
};

static ScriptRun Script;

struct WindowSearch { const char* caption; HWND found; };

// EnumThreadWindows callback: keeps the first visible, enabled window with the caption.
static BOOL CALLBACK MatchFrontWindow(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (search->caption != nullptr && WindowText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

// The modal window in front with that caption (any caption when null), or null.
static HWND FrontWindow(const char* caption)
{
    WindowSearch search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchFrontWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The control, or null after failing the test when it can take no input.
static HWND UsableControl(HWND window, const UserStep& step)
{
    HWND control = GetDlgItem(window, step.control);
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
        ADD_FAILURE() << Describe(step) << ": the control is missing, hidden or disabled";
        return nullptr;
    }
    return control;
}

// Posts a key press (down and up) to the focused control of the window, or to the window.
static void PostKey(HWND window, int key)
{
    HWND target = KeyTarget(window);
    PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001u));
}

// The first icon static of a message box (its icon), or null.
static HWND MessageIcon(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            return child;
        }
    }
    return nullptr;
}

// Checks a message box's text and icon, then clicks the button.
static void AnswerBox(HWND box, const UserStep& step)
{
    char className[16] = {};
    GetClassNameA(box, className, sizeof className);
    EXPECT_STREQ(className, "#32770") << Describe(step);
    EXPECT_EQ(ControlText(box, 0xFFFF), step.text) << Describe(step);
    if (step.icon != nullptr) {
        HWND icon = MessageIcon(box);
        EXPECT_TRUE(icon != nullptr && reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)) ==
                                           LoadIconA(nullptr, step.icon))
            << Describe(step) << ": not the expected icon";
    }
    HWND button = GetDlgItem(box, step.value);
    if (button == nullptr) {
        ADD_FAILURE() << Describe(step) << ": the message box has no such button";
        return;
    }
    PostMessageA(button, BM_CLICK, 0, 0);
}

// Moves the focus to the control as a click on it would.
static void FocusControl(HWND window, HWND control)
{
    SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// Carries out one step on its window.
static void DoStep(HWND window, const UserStep& step)
{
    HWND control = nullptr;
    switch (step.kind) {
    case StepKind::Click:
    case StepKind::FocusOn:
    case StepKind::OpenList:
    case StepKind::CloseList:
    case StepKind::ChooseRow:
        control = UsableControl(window, step);
        if (control == nullptr) return;
        break;
    default:
        break;
    }
    switch (step.kind) {
    case StepKind::Click:     PostMessageA(control, BM_CLICK, 0, 0); break;
    case StepKind::Tab:       PostKey(window, VK_TAB); break;
    case StepKind::FocusOn:   FocusControl(window, control); break;
    case StepKind::OpenList:
        FocusControl(window, control);
        PostMessageA(control, CB_SHOWDROPDOWN, TRUE, 0);
        break;
    case StepKind::CloseList: PostMessageA(control, CB_SHOWDROPDOWN, FALSE, 0); break;
    case StepKind::ChooseRow:
        FocusControl(window, control);
        PostKey(window, VK_HOME);
        for (int i = 0; i < step.value; ++i) PostKey(window, VK_DOWN);
        break;
    case StepKind::Key:       PostKey(window, step.value); break;
    case StepKind::CloseBox:  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case StepKind::Answer:    AnswerBox(window, step); break;
    case StepKind::Check:     step.check(window); break;
    }
}

// EnumThreadWindows callback: keeps the first enabled window of the dialog class, shown or not.
static BOOL CALLBACK MatchEnabledDialog(HWND window, LPARAM lParam)
{
    char kind[16] = {};
    GetClassNameA(window, kind, sizeof kind);
    if (!IsWindowEnabled(window) || lstrcmpA(kind, "#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

// After a timeout: ends the modal window in front, so that every loop unwinds; with none in
// view (a dialog hidden with its minimized owner), the enabled dialog, hidden as it is.
static void EndFrontWindow()
{
    HWND front = FrontWindow(nullptr);
    if (front == nullptr) EnumThreadWindows(GetCurrentThreadId(), MatchEnabledDialog, reinterpret_cast<LPARAM>(&front));
    if (front != nullptr) EndDialog(front, IDCANCEL);
}

// Thread timer: does the next step once its window is in front. The step counter moves on
// before the step is done, so a step that runs a nested modal loop lets the next steps run
// inside it.
static void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (Script.steps == nullptr) return;
    if (Script.aborting) {
        EndFrontWindow();
        return;
    }
    if (Script.next >= Script.steps->size()) {
        // Every step is done: whatever is still open after the timeout was not expected.
        if (GetTickCount() - Script.waitingSince > StepTimeoutMs) {
            HWND front = FrontWindow(nullptr);
            ADD_FAILURE() << "all steps done, but still open: \""
                          << (front ? WindowText(front) : std::string("nothing")) << "\"";
            Script.aborting = true;
        }
        return;
    }
    const UserStep& step = (*Script.steps)[Script.next];
    HWND window = FrontWindow(step.window.c_str());
    if (window == nullptr) {
        if (GetTickCount() - Script.waitingSince > StepTimeoutMs) {
            HWND front = FrontWindow(nullptr);
            ADD_FAILURE() << "timed out waiting: " << Describe(step) << "; in front: \""
                          << (front ? WindowText(front) : std::string("nothing")) << "\"";
            Script.aborting = true;
        }
        return;
    }
    ++Script.next;
    Script.waitingSince = GetTickCount();
    DoStep(window, step);
}

INT_PTR RunScript(const std::vector<UserStep>& steps, const std::function<INT_PTR()>& run)
{
    Script = ScriptRun{&steps, 0, GetTickCount(), false};
    UINT_PTR timer = SetTimer(nullptr, 0, 15, ScriptTick);
    INT_PTR result = run();
    KillTimer(nullptr, timer);
    for (size_t i = Script.next; i < steps.size(); ++i) {
        ADD_FAILURE() << "step " << i << " not done: " << Describe(steps[i]);
    }
    Script = ScriptRun{};
    // Drop timer messages and input left over, so that the next script starts clean.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    return result;
}

INT_PTR RunDialogScript(int templateId, DLGPROC proc, const std::vector<UserStep>& steps)
{
    return RunScript(steps, [&] { return RunDialog(templateId, nullptr, proc); });
}

// ---- Fixture ----

// A new empty folder under the system's temporary folder.
static std::string MakeTemporaryFolder()
{
    static int made = 0;
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    for (;;) {
        std::string path = std::string(base) + "zorbax-dialog-test-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(++made);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    }
}

// Removes the folder and everything in it, read-only files too; path is in the \\?\ form, so
// that folders below past the length limit are reached.
static void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring item = path + L"\\" + name;
            SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(item);
            } else {
                DeleteFileW(item.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

void DialogTest::SetUp()
{
    InitCommonControls();
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    previous = current;
    folder = MakeTemporaryFolder();
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    Config = ConfigState{};
    SetDefaultBindings();
    Config.AppInstance = GetModuleHandleA(nullptr);
    ConfigOnDisk = Config;
    SelectedFunction = 0;
    SelectingSecondary = 0;
    MouseTargetKind = MouseTargetButton;
    MouseTargetIndex = 0;
    MouseTargetClicked = 0;
    MidiDeviceOverride = nullptr;
    ClearFileFaults();
    PathLimitChecked = true;   // the length rule of Windows, which Wine does not keep
}

void DialogTest::TearDown()
{
    if (Config.ConfigHandle >= 0) IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    MidiDeviceOverride = nullptr;
    ClearFileFaults();
    SetCurrentDirectoryA(previous.c_str());
    UndoNotedLinksAndMounts();
    RemoveTree(L"\\\\?\\" + std::filesystem::absolute(folder).wstring());
}

void DialogTest::EnterGameFolder(std::u8string_view name)
{
    const std::filesystem::path game = std::filesystem::current_path() / name;
    std::error_code ignored;
    std::filesystem::create_directory(game, ignored);
    ASSERT_TRUE(SetCurrentDirectoryW(game.c_str()));
}

std::string DialogTest::CurrentFolderText()
{
    std::wstring current(32768, L'\0');
    current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
    const int size = WideCharToMultiByte(CP_UTF8, 0, current.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, current.c_str(), -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

// The stand-in game's path under Wine: the build path on drive Z:, which maps the Unix root.
static std::string StandInGamePath()
{
    std::string path = ZORBAX_STAND_IN_PATH;
    return path.size() > 0 && path[0] == '/' ? "Z:" + path : path;
}

void DialogTest::CopyGameHere()
{
    ASSERT_TRUE(CopyFileA(StandInGamePath().c_str(), "zorbax.exe", FALSE)) << StandInGamePath();
}

void DialogTest::WriteTextFile(const char* name, const std::string& text)
{
    std::ofstream file(name, std::ios::binary);
    file << text;
}

std::string DialogTest::ReadTextFile(const char* name)
{
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool DialogTest::FileIsHere(const char* name)
{
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}
