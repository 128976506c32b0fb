// The process-ending services: fatal messages, and memory that is either there or ends the run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/fatal.h"

void (*FatalErrorReporter)(const char* message) = nullptr;

namespace {

// Longest message handed to FatalErrorReporter; standard output always gets the whole text.
constexpr size_t ReportedMessageSize = 1024;

}  // namespace

[[noreturn]] void FatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list forReporter;
    va_copy(forReporter, arguments);
    std::vprintf(format, arguments);
    std::printf("\n\n");
    std::fflush(stdout);
    va_end(arguments);
    if (FatalErrorReporter != nullptr) {
        char message[ReportedMessageSize];
        std::vsnprintf(message, sizeof(message), format, forReporter);
        FatalErrorReporter(message);
    }
    va_end(forReporter);
    std::exit(1);
}

void* SafeMalloc(size_t size)
{
    // A zero-byte request still gets a block of its own, so that null always means failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        FatalError("Couldn't allocate %llu bytes.", static_cast<unsigned long long>(size));
    }
    return block;
}

void* SafeZeroedMalloc(size_t count, size_t size)
{
    void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block == nullptr) {
        FatalError("Couldn't allocate %llu bytes.", static_cast<unsigned long long>(count * size));
    }
    return block;
}

void SafeFree(void* block)
{
    if (block == nullptr) {
        FatalError("Tried to deallocate NULL pointer.");
    }
    std::free(block);
}
