// The name of a save's temporary file, the same on every system: the name of the file it
// replaces, ".setup-", the 16 lower-case hexadecimal digits of a number of the save's own, ".tmp".
// The sweep removes only names of exactly this form; the system files use it with their own
// letters (char for POSIX names, wchar_t for Windows' wide ones).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view TemporaryInfix = ".setup-";
inline constexpr std::string_view TemporarySuffix = ".tmp";
inline constexpr size_t TemporaryDigits = 16;
// Letters of a temporary name after the replaced file's name, with the terminating zero.
inline constexpr size_t TemporaryEndingSize = TemporaryInfix.size() + TemporaryDigits + TemporarySuffix.size() + 1;

// The length of a zero-terminated name.
template <typename Char>
size_t NameLength(const Char* name)
{
    size_t length = 0;
    while (name[length] != 0) ++length;
    return length;
}

// Puts the ASCII text's letters at out in the system's letters; where they end.
template <typename Char>
Char* PutLetters(std::string_view ascii, Char* out)
{
    for (char letter : ascii) *out++ = static_cast<Char>(letter);
    return out;
}

// True when the letters at text are those of the ASCII text.
template <typename Char>
bool SameLetters(const Char* text, std::string_view ascii)
{
    for (size_t at = 0; at < ascii.size(); ++at) {
        if (text[at] != static_cast<Char>(ascii[at])) return false;
    }
    return true;
}

// True when entry is a temporary name of a save of the file called name: exactly the name, the
// infix, 16 lower-case hexadecimal digits and the suffix.
template <typename Char>
bool IsTemporaryNameOf(const Char* entry, const Char* name)
{
    const size_t nameLength = NameLength(name);
    if (NameLength(entry) != nameLength + TemporaryEndingSize - 1) return false;
    for (size_t at = 0; at < nameLength; ++at) {
        if (entry[at] != name[at]) return false;
    }
    const Char* digits = entry + nameLength + TemporaryInfix.size();
    for (size_t at = 0; at < TemporaryDigits; ++at) {
        const Char digit = digits[at];
        if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) return false;
    }
    return SameLetters(entry + nameLength, TemporaryInfix) && SameLetters(digits + TemporaryDigits, TemporarySuffix);
}

// Writes what follows the replaced file's name in the temporary name of number, zero-terminated,
// into ending (TemporaryEndingSize letters).
template <typename Char>
void TemporaryEndingOf(uint64_t number, Char* ending)
{
    constexpr char HexDigits[] = "0123456789abcdef";
    ending = PutLetters(TemporaryInfix, ending);
    for (size_t digit = 0; digit < TemporaryDigits; ++digit) {
        *ending++ = static_cast<Char>(HexDigits[(number >> (4 * (TemporaryDigits - 1 - digit))) & 0xf]);
    }
    *PutLetters(TemporarySuffix, ending) = 0;
}
