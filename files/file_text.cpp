// A settings file's bytes made the parser's text (byte-order marks, UTF-16), and fingerprints of
// file bytes (XXH3, 128 bits); see file_text.h.
#include "files/file_text.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "files/fatal.h"

namespace {

constexpr unsigned char Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char Utf16LittleMark[] = {0xFF, 0xFE};
constexpr unsigned char Utf16BigMark[] = {0xFE, 0xFF};
// What stands for a UTF-16 unit that pairs with nothing.
constexpr uint32_t ReplacementCharacter = '?';

// True when the bytes begin with the mark.
template <size_t Size>
bool StartsWithMark(const char* bytes, ptrdiff_t length, const unsigned char (&mark)[Size])
{
    return length >= static_cast<ptrdiff_t>(Size) && std::memcmp(bytes, mark, Size) == 0;
}

// The UTF-16 unit at index of the bytes after the mark, in the file's byte order.
uint32_t UnitAt(const unsigned char* units, size_t index, bool bigEndian)
{
    const unsigned char first = units[2 * index];
    const unsigned char second = units[2 * index + 1];
    return bigEndian ? (uint32_t{first} << 8) | second : (uint32_t{second} << 8) | first;
}

#ifdef _WIN32
// The UTF-16 text in the ANSI code page, in a new block; a character the code page cannot hold
// becomes '?'.
FileText NarrowText(const unsigned char* units, size_t count, bool bigEndian)
{
    auto* wide = static_cast<wchar_t*>(SafeMalloc((count + 1) * sizeof(wchar_t)));
    for (size_t index = 0; index < count; ++index) {
        wide[index] = static_cast<wchar_t>(UnitAt(units, index, bigEndian));
    }
    const int wideCount = static_cast<int>(count);
    // A UTF-8 code page takes neither the flag nor a stand-in character, and needs neither.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char* standIn = "?";
    int size = count == 0 ? 0 : WideCharToMultiByte(CP_ACP, flags, wide, wideCount, nullptr, 0, standIn, nullptr);
    if (size == 0 && count > 0) {
        flags = 0;
        standIn = nullptr;
        size = WideCharToMultiByte(CP_ACP, flags, wide, wideCount, nullptr, 0, standIn, nullptr);
    }
    auto* text = static_cast<char*>(SafeMalloc(static_cast<size_t>(size) + 1));  // room for a zero
    if (size > 0) {
        WideCharToMultiByte(CP_ACP, flags, wide, wideCount, text, size, standIn, nullptr);
    }
    SafeFree(wide);
    return FileText{text, size, text};
}
#else
// Appends the character's UTF-8 bytes at out; gives the byte after them.
char* AppendUtf8(char* out, uint32_t character)
{
    if (character < 0x80) {
        *out++ = static_cast<char>(character);
    } else if (character < 0x800) {
        *out++ = static_cast<char>(0xC0 | (character >> 6));
        *out++ = static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (character >> 12));
        *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (character & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (character >> 18));
        *out++ = static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

// The UTF-16 text in UTF-8, in a new block; a surrogate that pairs with nothing becomes '?'.
FileText NarrowText(const unsigned char* units, size_t count, bool bigEndian)
{
    // No unit takes more than 3 bytes; one more is room for a zero.
    auto* text = static_cast<char*>(SafeMalloc(3 * count + 1));
    char* out = text;
    for (size_t index = 0; index < count; ++index) {
        uint32_t unit = UnitAt(units, index, bigEndian);
        if (unit >= 0xD800 && unit < 0xDC00 && index + 1 < count) {
            const uint32_t low = UnitAt(units, index + 1, bigEndian);
            if (low >= 0xDC00 && low < 0xE000) {
                out = AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++index;
                continue;
            }
        }
        out = AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? ReplacementCharacter : unit);
    }
    return FileText{text, out - text, text};
}
#endif

}  // namespace

void StartFingerprint(FingerprintTaking* taking)
{
    XXH3_128bits_reset(&taking->state);
    taking->length = 0;
}

void AddToFingerprint(FingerprintTaking* taking, const char* bytes, size_t count)
{
    XXH3_128bits_update(&taking->state, bytes, count);
    taking->length += count;
}

FileFingerprint FingerprintTaken(const FingerprintTaking& taking)
{
    return FileFingerprint{true, taking.length, XXH3_128bits_digest(&taking.state)};
}

FileFingerprint FingerprintOf(const char* bytes, size_t count)
{
    return FileFingerprint{true, count, XXH3_128bits(bytes, count)};
}

bool SameFingerprint(const FileFingerprint& a, const FileFingerprint& b)
{
    return a.taken && b.taken && a.length == b.length && XXH128_isEqual(a.hash, b.hash);
}

FileText TextOfFile(char* block, ptrdiff_t length)
{
    if (StartsWithMark(block, length, Utf8Mark)) {
        return FileText{block + sizeof(Utf8Mark), length - static_cast<ptrdiff_t>(sizeof(Utf8Mark)), block};
    }
    const bool little = StartsWithMark(block, length, Utf16LittleMark);
    if (!little && !StartsWithMark(block, length, Utf16BigMark)) {
        return FileText{block, length, block};
    }
    // A last odd byte is half a unit and is dropped.
    const auto* units = reinterpret_cast<const unsigned char*>(block) + sizeof(Utf16LittleMark);
    const size_t count = static_cast<size_t>(length - static_cast<ptrdiff_t>(sizeof(Utf16LittleMark))) / 2;
    FileText text = NarrowText(units, count, !little);
    SafeFree(block);
    return text;
}
