#include "tests/settings/settings_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "settings/file_fault.h"
#include "tests/fixtures/noted_links_and_mounts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Every test holds the store's paths to the length rule of Windows, which Wine does not keep.
const bool WindowsPathRule = (PathLimitChecked = true);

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

// The folder in a form that reaches everything below it, however long their paths: on Windows
// the \\?\ form of its full path.
fs::path RemovablePath(const std::string& folder)
{
#ifdef _WIN32
    return fs::path(L"\\\\?\\" + fs::absolute(folder).wstring());
#else
    return folder;
#endif
}

#ifndef _WIN32
// The user and group that a superuser's tests act as when permissions must bind.
constexpr uid_t PlainUser = 65534;
constexpr gid_t PlainGroup = 65534;
#endif

}  // namespace

std::string WithNativeLineEnds(const std::string& text)
{
    std::string result;
    for (char character : text) {
        if (character == '\n') {
            result += NativeLineEnd;
        } else {
            result += character;
        }
    }
    return result;
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "<missing>";
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(folder, ignored)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeReadOnly(const std::string& path, bool readOnly)
{
#ifdef _WIN32
    return SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
#else
    return chmod(path.c_str(), readOnly ? 0444 : 0644) == 0;
#endif
}

#ifndef _WIN32
int RunAsPlainUser(const std::function<int()>& body)
{
    if (geteuid() != 0) {
        return body();
    }
    pid_t child = fork();
    if (child == 0) {
        if (setgid(PlainGroup) != 0 || setuid(PlainUser) != 0) {
            _exit(99);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return 99;
    }
    return WEXITSTATUS(status);
}

bool GiveToPlainUser(const std::string& path)
{
    return geteuid() != 0 || chown(path.c_str(), PlainUser, PlainGroup) == 0;
}
#endif

#ifdef _WIN32
PROCESS_INFORMATION StartThisProgramWith(const char* variable, const std::string& value)
{
    SetEnvironmentVariableA(variable, value.c_str());
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    SetEnvironmentVariableA(variable, nullptr);
    if (!started) {
        std::printf("this test program could not be started again for %s: %s\n", variable,
                    SystemReason(static_cast<int>(error)).c_str());
        return PROCESS_INFORMATION{};
    }
    return process;
}

int RunThisProgramWith(const char* variable, const std::string& value)
{
    PROCESS_INFORMATION process = StartThisProgramWith(variable, value);
    if (process.hProcess == nullptr) {
        return -1;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        std::printf("the run of this test program for %s did not end within 60 s\n", variable);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code >= 0xC0000000u) {
        std::printf("the run of this test program for %s ended with exception 0x%08lx\n", variable, code);
    }
    return static_cast<int>(code);
}
#endif

std::string SystemReason(int error)
{
#ifdef _WIN32
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error), 0,
                   text, sizeof(text), nullptr);
    std::string words = text;
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
#else
    std::string words = std::strerror(error);
#endif
    return "error " + std::to_string(error) + ": " + words;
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
    UndoNotedLinksAndMounts();
    for (IniHandle handle = 0; handle < 20; ++handle) {
        IniFree(handle);
    }
    if (!scratchFolder_.empty()) {
        std::error_code ignored;
        // Give back any permission a test took away, so that the folder can be removed.
        const fs::path folder = RemovablePath(scratchFolder_);
        for (auto item = fs::recursive_directory_iterator(folder, ignored); !ignored && item != fs::recursive_directory_iterator();
             item.increment(ignored)) {
            fs::permissions(item->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
}

std::string SettingsTest::ScratchPath(const std::string& name)
{
    if (scratchFolder_.empty()) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        fs::path folder = fs::temp_directory_path() /
                          FileNameSafe("zorbax-settings-" + RunMark() + test->test_suite_name() + "-" + test->name());
        std::error_code ignored;
        fs::remove_all(RemovablePath(folder.string()), ignored);
        fs::create_directories(folder);
        scratchFolder_ = folder.string();
    }
    return (fs::path(scratchFolder_) / name).string();
}
