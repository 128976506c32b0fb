// The full paths the Windows file calls get: short ones as they are, long ones in the \\?\ form,
// which is what lets a save reach a file past the length limit on Windows.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "settings/wide_path.h"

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

TEST(WidePathTest, LongFullPathsGetTheExtendedForm)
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
TEST(WidePathTest, RelativeNamesKeepTheCurrentFoldersRealName)
{
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring folder = std::wstring(temporary) + L"zorbax-wide-\u0418\u0433\u0440\u0430";
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    wchar_t* wide = WidePath("zorbax.cfg");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(FullPathText(wide), folder + L"\\zorbax.cfg");
    SafeFree(wide);
    SetCurrentDirectoryW(previous);
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
