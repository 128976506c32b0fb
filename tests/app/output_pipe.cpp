// Standard output of another program on a message-mode pipe; see output_pipe.h.
#include "tests/app/output_pipe.h"

#include <vector>

namespace {

// Room in the pipe for what is not read yet, and the largest write read at once.
constexpr DWORD PipeBytes = 16 * 1024 * 1024;

// A name for the pipe no other test program uses at the same time.
std::string PipeName()
{
    static int count = 0;
    return "\\\\.\\pipe\\zorbax-output-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
}

// Bytes of a write are in the pipe: its reading end has some to give now.
bool HasBytes(HANDLE reader)
{
    DWORD waiting = 0;
    return PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

}  // namespace

OutputPipe::OutputPipe()
{
    const std::string name = PipeName();
    reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                              1, 0, PipeBytes, 0, nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    writer = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
}

OutputPipe::~OutputPipe()
{
    CloseWriter();
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
}

bool OutputPipe::Ready() const
{
    return reader != INVALID_HANDLE_VALUE && writer != INVALID_HANDLE_VALUE;
}

HANDLE OutputPipe::Writer() const
{
    return writer;
}

void OutputPipe::CloseWriter()
{
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    writer = INVALID_HANDLE_VALUE;
}

int OutputPipe::ReadWrites(std::string& output, bool untilEnd) const
{
    int writes = 0;
    std::vector<char> bytes(PipeBytes);
    while (untilEnd || HasBytes(reader)) {
        DWORD got = 0;
        // A write larger than the room read at once comes in parts: the last part ends it.
        const bool whole = ReadFile(reader, bytes.data(), PipeBytes, &got, nullptr);
        if (!whole && GetLastError() != ERROR_MORE_DATA) break;   // the writing end is closed
        output.append(bytes.data(), got);
        if (whole) ++writes;
    }
    return writes;
}
