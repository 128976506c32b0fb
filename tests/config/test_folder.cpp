/*
 * Gives each configuration test a fresh, empty temporary folder as its current folder, plus
 * helpers to write and read files there. SetUp saves the previous folder, makes and enters a new
 * folder and resets Config to the built-in bindings. TearDown undoes each of those steps.
 * CurrentTestFolder is shared state, so SetUp, TearDown and RemoveCurrentTestFolder all act on the
 * folder of the latest SetUp.
 */
#include "tests/config/test_folder.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "config/config.h"
#include "files/file_fault.h"
#include "tests/fixtures/noted_links_and_mounts.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

std::filesystem::path CurrentTestFolder;

// This process's number, which keeps folders of parallel test programs apart.
int ProcessNumber()
{
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

// A folder name no other test or process uses.
std::filesystem::path NewFolderPath()
{
    // Counts calls within this process, so the process number and counter together give distinct
    // names, e.g. "zorbax-config-test-4242-1" and then "-2".
    static int counter = 0;
    const std::string name = "zorbax-config-test-" + std::to_string(ProcessNumber()) + "-" +
                             std::to_string(++counter);
    return std::filesystem::temp_directory_path() / name;
}

} // namespace

void ConfigFileTest::SetUp()
{
    previousFolder = std::filesystem::current_path();
    CurrentTestFolder = NewFolderPath();
    // Clears anything left behind by an earlier run that got the same name, so each test starts
    // empty.
    std::filesystem::remove_all(CurrentTestFolder);
    std::filesystem::create_directories(CurrentTestFolder);
    std::filesystem::current_path(CurrentTestFolder);
    Config = ConfigState{};
    SetDefaultBindings();
    ConfigOnDisk = Config;
    PathLimitChecked = true;   // the length rule of Windows, which Wine does not keep
}

void ConfigFileTest::TearDown()
{
    // Frees the store before the reset, since the reset overwrites ConfigHandle and the handle
    // would be lost.
    IniFree(Config.ConfigHandle);
    Config = ConfigState{};
    // Leaves the folder before removing it, because a process's current folder may not be
    // removable, as on Windows.
    std::filesystem::current_path(previousFolder);
    UndoNotedLinksAndMounts();
    std::error_code ignored;
    std::filesystem::remove_all(CurrentTestFolder, ignored);
}

void WriteTestFile(const char* name, std::string_view text)
{
    // Binary mode keeps newlines as given, with no platform translation; trunc replaces any
    // earlier content.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The whole content of a file opened in binary mode.
static std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string ReadTestFile(const char* name)
{
    return ReadWholeFile(name);
}

std::string ReadFixture(const char* name)
{
    return ReadWholeFile(std::filesystem::path(ZORBAX_CONFIG_FIXTURES) / name);
}

std::string WithPlatformLineEnds(std::string_view text)
{
    std::string result;
    for (char byte : text) {
#ifdef _WIN32
        // On Windows each "\n" gains a "\r" before it, so "a\nb" becomes "a\r\nb"; elsewhere the
        // text is unchanged.
        if (byte == '\n')
            result += '\r';
#endif
        result += byte;
    }
    return result;
}

void RemoveCurrentTestFolder()
{
    std::error_code ignored;
    // Moves to the parent rather than restoring previousFolder, since no TearDown follows; errors
    // are ignored so an ending process never throws here.
    std::filesystem::current_path(CurrentTestFolder.parent_path(), ignored);
    std::filesystem::remove_all(CurrentTestFolder, ignored);
}
