// The file side under the settings store: what it offers the store. It stands on the system
// alone and includes nothing of the floors above it.
//
// - files/fatal.h: the process-ending services and memory that is never null.
// - files/file_access.h: a file read whole while no other program writes it; the loader's plain
//   file access.
// - files/file_text.h: a file's bytes as the parser's text (byte-order marks, UTF-16), and the
//   fingerprint that tells whether another program has written a file.
// - files/save_file.h: bytes saved to a path by safe steps, in a turn among copies of the tool,
//   and the error of the step that failed.
// - files/file_fault.h (tests only): the switch that fails, ends or interrupts any step.
#pragma once

#include "files/fatal.h"
#include "files/file_access.h"
#include "files/file_text.h"
#include "files/save_file.h"
