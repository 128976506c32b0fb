// A settings file's bytes made the parser's text (byte-order marks, UTF-16), and fingerprints of
// file bytes; see file_text.h.
#include "settings/file_text.h"

#include <bit>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "settings/settings.h"

namespace {

constexpr uint64_t FingerprintBasis = 0x9e3779b97f4a7c15ull;
constexpr uint64_t FingerprintMultiplier = 0xbf58476d1ce4e5b9ull;
constexpr size_t WordBytes = 8;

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

// The byte at bytes in the given place (0 to 7) of a little-endian word.
uint64_t ByteOfWord(const char* bytes, size_t place)
{
    return uint64_t{static_cast<unsigned char>(*bytes)} << (8 * place);
}

// Eight bytes as a little-endian word, whatever the machine's order: one load where that is the
// machine's order.
uint64_t WordAt(const char* bytes)
{
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, WordBytes);
        return word;
    }
    for (size_t place = 0; place < WordBytes; ++place) {
        word |= ByteOfWord(bytes + place, place);
    }
    return word;
}

// The hash with one more word mixed in: a multiplication carries every bit upwards, the shift
// brings the high bits down again; both steps can be undone, so a changed word always changes it.
uint64_t MixWord(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * FingerprintMultiplier;
    return hash ^ (hash >> 32);
}

}  // namespace

FileFingerprint EmptyFingerprint()
{
    FileFingerprint fingerprint{};
    for (size_t lane = 0; lane < FingerprintLanes; ++lane) {
        fingerprint.lanes[lane] = FingerprintBasis + lane;
    }
    return fingerprint;
}

void AddToFingerprint(FileFingerprint* fingerprint, const char* bytes, size_t count)
{
    uint64_t* lanes = fingerprint->lanes;
    uint64_t pending = fingerprint->pending;
    size_t filled = fingerprint->length % WordBytes;
    size_t word = fingerprint->length / WordBytes;  // the number of the next whole word
    fingerprint->length += count;
    size_t index = 0;
    if (filled != 0) {
        for (; index < count && filled < WordBytes; ++index, ++filled) {
            pending |= ByteOfWord(bytes + index, filled);
        }
        if (filled < WordBytes) {
            fingerprint->pending = pending;
            return;
        }
        lanes[word % FingerprintLanes] = MixWord(lanes[word % FingerprintLanes], pending);
        ++word;
        pending = 0;
    }
    // Single words up to lane 0, then four words at a time, then single words again.
    for (; index + WordBytes <= count && word % FingerprintLanes != 0; index += WordBytes, ++word) {
        lanes[word % FingerprintLanes] = MixWord(lanes[word % FingerprintLanes], WordAt(bytes + index));
    }
    for (; index + FingerprintLanes * WordBytes <= count; index += FingerprintLanes * WordBytes) {
        for (size_t lane = 0; lane < FingerprintLanes; ++lane) {
            lanes[lane] = MixWord(lanes[lane], WordAt(bytes + index + lane * WordBytes));
        }
        word += FingerprintLanes;
    }
    for (; index + WordBytes <= count; index += WordBytes, ++word) {
        lanes[word % FingerprintLanes] = MixWord(lanes[word % FingerprintLanes], WordAt(bytes + index));
    }
    for (size_t place = 0; index < count; ++index, ++place) {
        pending |= ByteOfWord(bytes + index, place);
    }
    fingerprint->pending = pending;
}

bool SameFingerprint(const FileFingerprint& a, const FileFingerprint& b)
{
    for (size_t lane = 0; lane < FingerprintLanes; ++lane) {
        if (a.lanes[lane] != b.lanes[lane]) {
            return false;
        }
    }
    return a.length == b.length && a.pending == b.pending;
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
