// Reading files: the loader's plain file access, and a whole file read while no other program
// writes it. On Windows a file is opened denying writers, and a writer that holds it is waited
// out for about a second, so that a load never takes in a file half way through being written.
#pragma once

#include <cstddef>

// Read-only descriptor, binary when textMode is 0; does not return when the file cannot be opened
// ("Failed opening PATH for reading.") or is a folder.
int         FileOpenForRead(const char* path, int textMode);
// Closes the descriptor; negative descriptors are ignored.
void        FileClose(int descriptor);
// 1 when the file can be opened for reading, 0 otherwise (also for a folder).
int         FileExists(const char* path);
// 1 when anything exists at the path, even a file that cannot be opened; 0 otherwise.
int         FileIsPresent(const char* path);
// Length of the open file in bytes; 0 for a negative descriptor.
ptrdiff_t   FileLength(int descriptor);
// Reads exactly count bytes with one read; when fewer arrive, closes the file and ends the run
// with "Failed reading N bytes.".
void        FileReadExact(int descriptor, void* buffer, ptrdiff_t count);

// Reads the whole file at path into a new SafeMalloc'd block, with a byte of room after the
// bytes, without ending the run, and only while no other program writes it (waiting up to about
// a second for a writer): 0, or the system's error, with nothing allocated, when it cannot be
// opened or read (gone, held, a folder).
int ReadWholeFile(const char* path, char** block, ptrdiff_t* length);
// True when the error of ReadWholeFile says that no file is at the path.
bool MeansNoFile(int error);
