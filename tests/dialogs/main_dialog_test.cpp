// The main dialog: its commands, the question on leaving, the icon and the failed saves.
#include "tests/dialogs/harness.h"

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "dialogs/resource.h"

namespace {

constexpr const char* Main = "Zorbax Configuration";
constexpr const char* SaveCaption = "Save Configuration Changes";
constexpr const char* SavedText = "Configuration saved.";
constexpr const char* SaveNowText = "Your configuration has been changed. Save now?";
constexpr const char* FailedText = "Failed writing zorbax.cfg. Your changes have not been saved.";

using MainDialogTest = DialogTest;

INT_PTR RunMain(const std::vector<UserStep>& steps)
{
    return RunDialogScript(IDD_MAIN, MainDialogProc, steps);
}

TEST_F(MainDialogTest, OpensWithTheToolIconAndFocusOnExit)
{
    INT_PTR result = RunMain({
        Check(Main, [](HWND dialog) {
            EXPECT_NE(GetClassLongPtrA(dialog, GCLP_HICON), 0);
            EXPECT_TRUE(HasFocus(dialog, IDC_EXIT));
            EXPECT_EQ(ControlText(dialog, IDC_SAVE_AND_RUN), "Save and Run Zorbax");
        }),
        Click(Main, IDC_EXIT),
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(FileIsHere("zorbax.cfg"));
}

}  // namespace
