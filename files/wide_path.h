// Paths for the wide Windows file calls (Windows only). The store takes paths as char* in the
// ANSI code page, as the A calls do; they are converted to UTF-16 once, and full paths are made
// from the wide current folder, so that a folder whose name the code page cannot spell is still
// reached. Every result is allocated with SafeMalloc; the caller releases it with SafeFree.
#pragma once

#include <cstddef>

// The path in UTF-16 (converted from the ANSI code page); null when it cannot be converted.
wchar_t* WidePath(const char* path);
// The full path of path, from the current folder; one that reaches MAX_PATH gets the \\?\ form
// (\\?\UNC\ for a network path), which the wide calls take at any length. Null with the system's
// error set when the system cannot make one.
wchar_t* FullWidePath(const wchar_t* path);
// The text followed by the suffix.
wchar_t* WidePathWithSuffix(const wchar_t* text, const wchar_t* suffix);
