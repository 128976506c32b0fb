// The system calls of reading a file, one implementation per system: read_file_windows.cpp (the
// wide calls, a file opened denying writers) and read_file_posix.cpp. The rules of a read (the
// wait for a writer, a folder refused, a whole file read in one go) live once in file_access.cpp.
#pragma once

#include <cstddef>

// What the system tells of an open file.
struct FileFacts {
    bool known;       // the system could tell
    bool regular;     // a file, not a folder or a device
    long long size;   // its length in bytes
};

// Opens the file at path for reading, denying writers where the system can (a rename over it
// stays possible), in binary mode unless textMode asks for the line ends translated where the
// system translates them: 0 with *descriptor, or the system's error.
int OpenToRead(const char* path, int textMode, int* descriptor);
// Kind and length of the open file.
FileFacts DescribeFile(int descriptor);
// One read of count bytes: the number of bytes that arrived, or -1.
ptrdiff_t ReadOnce(int descriptor, void* buffer, ptrdiff_t count);
// Closes the descriptor.
void CloseDescriptor(int descriptor);
// The error of the call that just failed, never 0.
int FailedReadError();
// True when another program holds the file for a moment (writing it), so that a later try may
// pass.
bool HoldMayPass(int error);
// The error of a path where nothing is.
int NotThereError();
// The error of a folder where a file is wanted.
int FolderError();
// True when anything is at the path, even a file that cannot be opened; a link that leads
// nowhere is nothing.
bool SomethingIsAt(const char* path);
