// The second prefix and its driver; see second_prefix.h.
#include "tests/together/second_prefix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/together/trial_support.h"

namespace {

namespace fs = std::filesystem;

// How long the first run may take to make the prefix, on a busy machine.
constexpr DWORD PrefixMakingMs = 300000;

// How much of the end of a run's output its story shows (Wine's sound libraries are talkative).
constexpr size_t StoryOutputChars = 3000;

// Runs its arguments (after the output and status files) with no display of the first prefix's,
// so that the second prefix gets a virtual display and desktop of its own; leaves the output,
// then the exit status, which Wine does not give of a Unix program, in a file that appears whole.
constexpr const char* RunScript =
    "out=$1 status=$2; shift 2; unset DISPLAY ZORBAX_XVFB_DISPLAY; \"$@\" </dev/null >\"$out\" 2>&1; "
    "echo $? >\"$status.part\" && mv \"$status.part\" \"$status\"";

// The Unix path Wine keeps the file or folder at ("" outside Wine). The last part need not exist.
std::string UnixPathOf(const fs::path& path)
{
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = convert != nullptr ? convert(fs::absolute(path).wstring().c_str()) : nullptr;
    if (unix == nullptr) return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// The UTF-8 text as one argument of a Windows command line, which Wine splits the Windows way for
// a Unix program too: in double quotes, a double quote inside (and the backslashes before it)
// escaped.
std::wstring QuotedArgument(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t character : wide) {
        if (character == L'"') quoted.append(backslashes + 1, L'\\');
        backslashes = character == L'\\' ? backslashes + 1 : 0;
        quoted += character;
    }
    return quoted.append(backslashes, L'\\') + L"\"";
}

// The Windows path of a Unix path, on drive Z:, which shows the whole Unix tree in every prefix.
std::string OnDriveZ(std::string unixPath)
{
    for (char& character : unixPath) character = character == '/' ? '\\' : character;
    return "Z:" + unixPath;
}

// This program's own Unix path.
std::string ThisProgram()
{
    wchar_t path[MAX_PATH * 4] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return UnixPathOf(path);
}

// Starts wine-run.sh in the second prefix with the program and its arguments, its output and
// status going to files in the folder named after the run.
SecondPrefixRun RunInSecondPrefix(const fs::path& folder, const char* name, const std::vector<std::string>& program)
{
    SecondPrefixRun run{"", folder / (std::string(name) + "-status"), folder / (std::string(name) + "-output.txt")};
    const std::string output = UnixPathOf(run.output);
    if (output.empty()) {
        run.problem = "no Unix path for " + folder.string() + " (not under Wine?)";
        return run;
    }
    std::wstring commandLine = L"sh -c " + QuotedArgument(RunScript) + L" sh " + QuotedArgument(output) + L" " +
                               QuotedArgument(UnixPathOf(run.status));
    for (const std::string& argument : program) commandLine += L" " + QuotedArgument(argument);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        run.problem = "/bin/sh for wine-run.sh did not start: " + SystemReason(GetLastError());
        std::fprintf(stderr, "%s\n", run.problem.c_str());
        return run;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

// The file's text without the line breaks and blanks it ends with.
std::string TrimmedText(const fs::path& file)
{
    std::string text = ReadBytes(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace

std::string PrepareSecondPrefix()
{
    static const std::string problem = [] {
        const fs::path folder = FreshFolder("second-prefix");
        const SecondPrefixRun run = RunInSecondPrefix(
            folder, "prepare", {ZORBAX_WINE_RUN, "--prefix", ZORBAX_SECOND_PREFIX, "cmd.exe", "/c", "exit"});
        const std::string story = WaitForEnd(run, PrefixMakingMs) == 0 ? "" : RunStory(run);
        RemoveFolder(folder);
        return story;
    }();
    return problem;
}

SecondPrefixRun StartSecondPrefixDriver(const fs::path& folder)
{
    const std::string driver = std::string(SecondPrefixDriverVariable) + "=" + OnDriveZ(UnixPathOf(folder));
    return RunInSecondPrefix(folder, "b-driver",
                             {"env", driver, ZORBAX_WINE_RUN, "--prefix", ZORBAX_SECOND_PREFIX, ThisProgram()});
}

int WaitForEnd(const SecondPrefixRun& run, DWORD limitMs)
{
    const std::string status = run.problem.empty() ? AwaitMessage(run.status, limitMs) : "";
    return status.empty() ? -1 : std::atoi(status.c_str());
}

std::string RunStory(const SecondPrefixRun& run)
{
    if (!run.problem.empty()) return run.problem;
    std::string story = "wine-run.sh in " ZORBAX_SECOND_PREFIX;
    const std::string status = TrimmedText(run.status);
    story += status.empty() ? std::string(" had not ended") : " ended with " + status;
    const std::string output = TrimmedText(run.output);
    const size_t shown = std::min<size_t>(output.size(), StoryOutputChars);
    story += output.empty() ? "; no output" : "; its output's end: \"" + output.substr(output.size() - shown) + "\"";
    return story;
}

bool LeaveMessage(const fs::path& file, const std::string& text)
{
    const fs::path part = file.string() + ".part";
    const HANDLE handle = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        PrintFailure("making " + part.string());
        return false;
    }
    DWORD written = 0;
    const bool whole = WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    if (!whole) PrintFailure("writing " + part.string());
    CloseHandle(handle);
    if (whole && !MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        PrintFailure("renaming " + part.string() + " to " + file.filename().string());
        return false;
    }
    return whole;
}

std::string AwaitMessage(const fs::path& file, DWORD limitMs, const fs::path& senderEnded)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        // The sender's end is looked at first, so that a message it left just before is still read.
        const bool ended = !senderEnded.empty() && GetFileAttributesW(senderEnded.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return ReadBytes(file);
        if (ended || GetTickCount64() - start >= limitMs) return "";
        Sleep(10);
    }
}
