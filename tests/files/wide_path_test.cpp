// The full paths the Windows file calls get: short ones as they are, long ones in the \\?\ form,
// which is what lets a save reach a file past the length limit on Windows.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "files/wide_path.h"
#include "tests/fixtures/settings_test_support.h"

namespace {

// FullWidePath's result as a string, released.
std::wstring FullPathText(const std::wstring& path)
{
    wchar_t* full = FullWidePath(path.c_str());
    if (full == nullptr) return L"<none>";
    std::wstring text = full;
    SafeFree(full);
    return text;
}

// The tests of full paths; one that enters a folder of its own gets the folder before the test
// made current again, and its folder removed, whatever its result.
class WidePathTest : public testing::Test {
protected:
    // Makes the folder (in the temporary folder) and makes it current.
    void EnterFolder(const std::wstring& name)
    {
        wchar_t temporary[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temporary);
        folder_ = std::wstring(temporary) + name;
        GetCurrentDirectoryW(MAX_PATH, previous_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
            << SystemReason(static_cast<int>(GetLastError()));
        ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str())) << SystemReason(static_cast<int>(GetLastError()));
    }
    void TearDown() override
    {
        if (folder_.empty()) return;
        SetCurrentDirectoryW(previous_);
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring folder_;
    wchar_t previous_[MAX_PATH] = {};
};

TEST_F(WidePathTest, LongFullPathsGetTheExtendedForm)
{
    const std::wstring longName(300, L'd');
    struct Case { const char* what; std::wstring path; std::wstring full; };
    const Case cases[] = {
        {"short drive path", L"C:\\Games\\Zorbax\\zorbax.cfg", L"C:\\Games\\Zorbax\\zorbax.cfg"},
        {"short, not yet normal", L"C:\\Games\\.\\Zorbax\\..\\Zorbax\\zorbax.cfg", L"C:\\Games\\Zorbax\\zorbax.cfg"},
        {"long drive path", L"C:\\Games\\" + longName + L"\\zorbax.cfg",
         L"\\\\?\\C:\\Games\\" + longName + L"\\zorbax.cfg"},
        {"long network path", L"\\\\server\\share\\" + longName + L"\\zorbax.cfg",
         L"\\\\?\\UNC\\server\\share\\" + longName + L"\\zorbax.cfg"},
        {"already extended", L"\\\\?\\C:\\Games\\" + longName, L"\\\\?\\C:\\Games\\" + longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FullPathText(c.path), c.full);
    }
}

// A relative name is made full from the wide current folder, so a folder whose name the ANSI
// code page cannot spell keeps its name.
TEST_F(WidePathTest, RelativeNamesKeepTheCurrentFoldersRealName)
{
    ASSERT_NO_FATAL_FAILURE(EnterFolder(L"zorbax-wide-\u0418\u0433\u0440\u0430"));
    wchar_t* wide = WidePath("zorbax.cfg");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(FullPathText(wide), folder_ + L"\\zorbax.cfg");
    SafeFree(wide);
}

}  // namespace
