// The resources that every program showing the dialogs carries: the manifest turns on the
// version 6 common controls, the version resource names the product, the icon has both sizes.
#include "tests/dialogs/harness.h"

#include <algorithm>
#include <utility>

#include "dialogs/resource.h"

namespace {

// The text of a resource of the test program, which links the tool's resources.
std::string ResourceText(LPCSTR type, int id)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return {};
    auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

TEST(ResourcesTest, ManifestVersionAndIcon)
{
    std::string manifest = ResourceText(MAKEINTRESOURCEA(24), 1);   // RT_MANIFEST
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("dpiAware"), std::string::npos);

    // The manifest is in force: the process's activation context sends comctl32.dll to the
    // version 6 assembly.
    ACTCTX_SECTION_KEYED_DATA redirect = {};
    redirect.cbSize = sizeof redirect;
    EXPECT_TRUE(FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                         "comctl32.dll", &redirect));

    std::string versionInfo = ResourceText(MAKEINTRESOURCEA(16), 1);   // RT_VERSION
    std::u16string product = u"Zorbax Setup";
    EXPECT_NE(versionInfo.find(std::string(reinterpret_cast<const char*>(product.data()), product.size() * 2)),
              std::string::npos);

    // The icon group holds exactly a 16 and a 32 pixel image, so that no size is stretched from
    // another: a count, then 14-byte entries that start with width and height.
    const std::string group = ResourceText(MAKEINTRESOURCEA(14), IDI_SETUP);   // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    ASSERT_EQ(group.size(), 6u + 14u * static_cast<size_t>(count));
    std::vector<std::pair<int, int>> sizes;
    for (int entry = 0; entry < count; ++entry)
        sizes.emplace_back(static_cast<unsigned char>(group[6 + 14 * entry]),
                           static_cast<unsigned char>(group[7 + 14 * entry]));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}}));

    for (int size : {16, 32}) {
        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP), IMAGE_ICON, size, size, 0);
        ICONINFO info = {};
        ASSERT_TRUE(icon != nullptr && GetIconInfo(static_cast<HICON>(icon), &info)) << size;
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

}  // namespace
