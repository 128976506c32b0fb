// Standard output of another program, caught by a message-mode pipe: each write the program
// makes to it arrives as one message, whatever the size of the writes and however late they are
// read, so a test can count them. The pipe holds more than the programs under test write, so no
// write waits for the test to read.
#pragma once

#include <windows.h>

#include <string>

class OutputPipe {
public:
    OutputPipe();
    ~OutputPipe();
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    // Both ends are open.
    bool Ready() const;
    // The end the program writes to, for its standard output; it is inheritable.
    HANDLE Writer() const;
    // Lets go of the test's own copy of the writing end once the program has it, so that the
    // pipe ends when the program does.
    void CloseWriter();

    // Reads the writes that are in the pipe now (untilEnd false), or every write until the pipe
    // ends (untilEnd true); adds their bytes to output and gives how many writes they were.
    int ReadWrites(std::string& output, bool untilEnd) const;

private:
    HANDLE reader = INVALID_HANDLE_VALUE;
    HANDLE writer = INVALID_HANDLE_VALUE;
};
