// The fatal paths, each in a child process: the message on standard output, then two line
// feeds, then exit code 1.
#include <cstdio>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tests/fixtures/settings_test_support.h"

using testing::ExitedWithCode;

namespace {

// Sends standard output to standard error, which is what the death test sees.
void SendStdoutToStderr()
{
    std::fflush(stdout);
#ifdef _WIN32
    _dup2(2, 1);
    _setmode(1, _O_BINARY);  // keep "\n" as one byte, as the expected texts have it
#else
    dup2(2, 1);
#endif
}

// A pattern that matches text literally, in the regular expressions of every platform.
std::string LiteralPattern(const std::string& text)
{
    std::string pattern;
    for (char byte : text) {
        if (std::string_view(".[]{}()\\*+?^$|").find(byte) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += byte;
    }
    return pattern;
}

// Shows the reporter's message on standard error between markers.
void ReportToStderr(const char* message)
{
    std::fprintf(stderr, "<reported:%s>", message);
    std::fflush(stderr);
}

using FatalTest = SettingsTest;

TEST_F(FatalTest, FatalErrorPrintsTheMessageAndTwoLineFeedsAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            FatalError("Value %d of %s.", 5, "NumVoices");
        },
        ExitedWithCode(1), LiteralPattern("Value 5 of NumVoices.\n\n"));
}

TEST_F(FatalTest, TheReporterGetsTheMessageWithoutTheLineFeeds)
{
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            FatalErrorReporter = ReportToStderr;
            FatalError("Failed opening %s for reading.\n", "zorbax.cfg");
        },
        ExitedWithCode(1),
        LiteralPattern("Failed opening zorbax.cfg for reading.\n\n\n<reported:Failed opening zorbax.cfg for reading.\n>"));
}

TEST_F(FatalTest, MemoryServicesEndTheRunOnFailure)
{
    const size_t impossible = size_t{1} << 62;
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            SafeMalloc(impossible);
        },
        ExitedWithCode(1), LiteralPattern("Couldn't allocate 4611686018427387904 bytes.\n\n"));
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            SafeFree(nullptr);
        },
        ExitedWithCode(1), LiteralPattern("Tried to deallocate NULL pointer.\n\n"));
}

TEST_F(FatalTest, LoadingAMissingFileEndsTheRunEvenWithNoFreeSlot)
{
    std::string missing = ScratchPath("missing.cfg");
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            FileOpenForRead(missing.c_str(), 0);
        },
        ExitedWithCode(1), LiteralPattern("Failed opening " + missing + " for reading.\n\n\n"));
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            for (int i = 0; i < 20; ++i) {
                IniCreate("filler");
            }
            IniLoad(missing.c_str());
        },
        ExitedWithCode(1), LiteralPattern("Failed opening " + missing + " for reading.\n\n\n"));
}

TEST_F(FatalTest, AShortReadEndsTheRun)
{
    std::string file = ScratchPath("short.cfg");
    WriteFileBytes(file, "A = 1");
    EXPECT_EXIT(
        {
            SendStdoutToStderr();
            int descriptor = FileOpenForRead(file.c_str(), 0);
            char buffer[16];
            FileReadExact(descriptor, buffer, 10);
        },
        ExitedWithCode(1), LiteralPattern("Failed reading 10 bytes.\n\n\n"));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A failed allocation must come back as null, as it does without the sanitizer, so that the
// store's own message can be checked.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
