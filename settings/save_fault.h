// A fault switch for tests of IniSave: a write that fails in the middle of the file.
#pragma once

// When zero or more, IniSave lets this many writes succeed, then fails every later one.
// Negative (the default): writes are never failed on purpose.
extern int IniSaveWritesBeforeFailure;
