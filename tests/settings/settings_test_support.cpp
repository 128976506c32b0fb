#include "tests/settings/settings_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What keeps the scratch folders of test programs running at once apart. Natively they share
// one temporary folder, so the process number goes in. Under Windows each build has its own
// temporary folder, and a death test's child is a fresh process that runs the test again and
// must find the same folder as its parent, so nothing goes in.
std::string RunMark()
{
#ifdef _WIN32
    return "";
#else
    return std::to_string(getpid()) + "-";
#endif
}

// The text with every character that cannot stand in a file name replaced by '_'.
std::string FileNameSafe(std::string text)
{
    for (char& byte : text) {
        if (byte == '/' || byte == '\\' || byte == ':') {
            byte = '_';
        }
    }
    return text;
}

}  // namespace

std::string WithNativeLineEnds(const std::string& text)
{
    std::string result;
    for (char byte : text) {
        if (byte == '\n') {
            result += NativeLineEnd;
        } else {
            result += byte;
        }
    }
    return result;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "<missing>";
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

IniHandle ParseQuietly(const std::string& text)
{
    IniHandle handle = IniCreate("parsed");
    testing::internal::CaptureStdout();
    IniParse(handle, text.data(), static_cast<ptrdiff_t>(text.size()));
    testing::internal::GetCapturedStdout();
    return handle;
}

void SettingsTest::TearDown()
{
    for (IniHandle handle = 0; handle < 20; ++handle) {
        IniFree(handle);
    }
    if (!scratchFolder_.empty()) {
        std::error_code ignored;
        // Give back any permission a test took away, so that the folder can be removed.
        for (const auto& item : fs::recursive_directory_iterator(scratchFolder_, ignored)) {
            fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::permissions(scratchFolder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(scratchFolder_, ignored);
    }
}

std::string SettingsTest::ScratchPath(const std::string& name)
{
    if (scratchFolder_.empty()) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        fs::path folder = fs::temp_directory_path() /
                          FileNameSafe("zorbax-settings-" + RunMark() + test->test_suite_name() + "-" + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        scratchFolder_ = folder.string();
    }
    return (fs::path(scratchFolder_) / name).string();
}
