// The release's version is kept in the file VERSION alone: the tool's version resource (its
// numbers and its texts) and its manifest must carry that version, whatever it is.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/dialogs/harness.h"

namespace {

// The first line of the file VERSION of the source tree ("MAJOR.MINOR.PATCH").
std::string ReleaseVersion()
{
    std::ifstream file(ZORBAX_VERSION_FILE);
    std::string line;
    std::getline(file, line);
    return line;
}

// The version resource of this program, which links the tool's resources, as the system reads it.
std::string VersionInfo()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD size = GetFileVersionInfoSizeA(path, nullptr);
    std::string info(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) return {};
    return info;
}

// A text of the version resource's US English block, "" when missing.
std::string VersionText(std::string& info, const char* name)
{
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) return {};
    return text;
}

// The application manifest of this program.
std::string Manifest()
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));   // RT_MANIFEST
    if (found == nullptr) return {};
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
}

TEST(VersionTest, ResourceAndManifestCarryTheVersionOfTheVersionFile)
{
    std::string release = ReleaseVersion();
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(release.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << "VERSION: " << release;

    std::string info = VersionInfo();
    ASSERT_FALSE(info.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(VersionText(info, "FileVersion"), release);
    EXPECT_EQ(VersionText(info, "ProductVersion"), release);

    std::string quad = release + ".0";
    EXPECT_NE(Manifest().find("name=\"Zorbax.Setup\" version=\"" + quad + "\""), std::string::npos);
}

}  // namespace
