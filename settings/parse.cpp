// The settings text parser: one pass over the bytes, storing each well-formed entry and
// reporting each malformed line with its number on standard output. Over the store's kept bytes
// it ends each name and value with a zero byte where it lies and stores them there.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "settings/parse.h"
#include "settings/settings.h"
#include "settings/store.h"
#include "settings/store_texts.h"

namespace {

// Where the parser stands between two bytes.
enum class ParseState { BetweenItems, InSectionName, InEntryName, InValue };

// No byte read yet.
constexpr int NoByte = -1;

// Working state of one parse; names and values are spans of the text itself.
struct ParseWork {
    const char* text;
    char* kept;                 // the same text when it is the store's kept bytes, else null
    ptrdiff_t length;
    bool mayHoldZeros;          // false when the text is known to hold no zero byte
    ptrdiff_t position;         // the next byte to read
    StoreRecord* store;         // null: scan and report, store nothing
    std::string_view section;   // the current section name
    IniSection* sectionNode;    // the current section once an entry was stored in it, else null
    ptrdiff_t itemStart;        // where the section name, entry name or value being read began
    std::string_view entryName; // the entry whose value is being read
    long long line;
    int result;
    ParseState state;
    int lastByte;               // the byte read last by a state, to pair LF with a CR before it
};

// True for the blanks of a settings text: space and tab.
bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// True for CR and LF.
bool IsLineBreak(int byte)
{
    return byte == '\r' || byte == '\n';
}

// True for the ASCII letters that begin an entry name.
bool IsAsciiLetter(int byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The span without its blanks at the front.
std::string_view TrimFront(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The span without its blanks at the end.
std::string_view TrimBack(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The span up to its first zero byte, where every stored text ends; trimming comes after the
// cut, so that a stored name or value never ends in a blank and reads back from a saved file
// as itself. A text without zero bytes needs no search.
std::string_view UpToZero(const ParseWork& work, std::string_view text)
{
    return work.mayHoldZeros ? text.substr(0, text.find('\0')) : text;
}

// The bytes from itemStart up to the byte just read, which is excluded.
std::string_view ItemSoFar(const ParseWork& work)
{
    return std::string_view(work.text + work.itemStart, static_cast<size_t>(work.position - 1 - work.itemStart));
}

// Moves past the bytes up to the next CR or LF, or to the end of the text, without reading them.
void SkipToLineEnd(ParseWork& work)
{
    while (work.position < work.length && !IsLineBreak(work.text[work.position])) {
        ++work.position;
    }
}

// Prints one message line through standard output's buffer: formatted first, then written in one
// piece, since a formatted print straight to the stream may flush at every line end (the Windows
// C library does, fed byte by byte by mingw-w64's printf), a write a line.
[[gnu::format(printf, 1, 2)]] void PrintMessage(const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    std::fputs(line, stdout);
}

// Prints "PROBLEM on line N." and marks the parse as unclean.
void ReportLine(ParseWork& work, const char* problem)
{
    PrintMessage("%s on line %lld.\n", problem, work.line);
    work.result = -1;
}

// The span as the store takes it: in kept bytes ended by a zero byte where it lies (the byte
// after a name or value is a blank, '=', ']', a line break or the room after the text, all read
// already) and referred to there; in other text to be copied.
TextSpan SpanOf(const ParseWork& work, std::string_view span)
{
    if (work.kept == nullptr || span.data() == nullptr) {
        return TextSpan{span, NoTextRef};  // no text, as the name of the section before any header
    }
    auto offset = static_cast<size_t>(span.data() - work.text);
    work.kept[offset + span.size()] = '\0';
    return TextSpan{span, static_cast<TextRef>(offset)};
}

// Stores the entry whose value ends before the current position. The section is looked up once,
// with its first entry, so that a header without entries adds no section.
void StoreEntry(ParseWork& work, std::string_view value)
{
    if (work.store == nullptr) {
        return;
    }
    if (work.sectionNode == nullptr) {
        work.sectionNode = StoreSection(work.store, SpanOf(work, UpToZero(work, work.section)));
    }
    StoreEntryValue(work.store, work.sectionNode, SpanOf(work, TrimBack(UpToZero(work, work.entryName))),
                    SpanOf(work, TrimBack(TrimFront(UpToZero(work, value)))));
}

// A byte between lines and items: blanks, line breaks, comments, and the start of a header or entry.
void ReadBetweenItems(ParseWork& work, int byte)
{
    if (byte == '\r' || (byte == '\n' && work.lastByte != '\r')) {
        ++work.line;
    } else if (byte == ';') {
        SkipToLineEnd(work);
    } else if (byte == '[') {
        work.itemStart = work.position;
        work.state = ParseState::InSectionName;
    } else if (IsAsciiLetter(byte)) {
        work.itemStart = work.position - 1;
        work.state = ParseState::InEntryName;
    } else if (byte != '\n' && !IsBlank(static_cast<char>(byte))) {
        PrintMessage("Illegal character (ASCII %d) on line %lld.\n", byte, work.line);
        work.result = -1;
        SkipToLineEnd(work);
    }
}

// A byte of a section header after its '['.
void ReadSectionName(ParseWork& work, int byte)
{
    if (IsLineBreak(byte)) {
        // The broken header is dropped; the section current before it stays current.
        ReportLine(work, "Unexpected newline");
        ++work.line;
        work.state = ParseState::BetweenItems;
    } else if (byte == ']') {
        work.section = ItemSoFar(work);
        work.sectionNode = nullptr;
        SkipToLineEnd(work);
        work.state = ParseState::BetweenItems;
    }
}

// A byte of an entry name before its '='.
void ReadEntryName(ParseWork& work, int byte)
{
    if (IsLineBreak(byte)) {
        ReportLine(work, "Unexpected newline");
        ++work.line;
        work.state = ParseState::BetweenItems;
    } else if (byte == ';') {
        SkipToLineEnd(work);
        ReportLine(work, "Unexpected comment");
        ReportLine(work, "Unexpected newline");
        work.state = ParseState::BetweenItems;
    } else if (byte == '=') {
        work.entryName = TrimBack(ItemSoFar(work));
        work.itemStart = work.position;
        work.state = ParseState::InValue;
    }
}

// A byte of a value after its '='.
void ReadValue(ParseWork& work, int byte)
{
    if (IsLineBreak(byte)) {
        StoreEntry(work, ItemSoFar(work));
        ++work.line;
        work.state = ParseState::BetweenItems;
    }
}

// Moves past the bytes that cannot end the item being read, without reading them one by one
// through the states: the bytes of a value up to its line break, of an entry name up to its '=',
// comment or line break. None of them is a CR, so the pairing of CR with LF is not affected.
void SkipItemBytes(ParseWork& work)
{
    const char* text = work.text;
    ptrdiff_t position = work.position;
    if (work.state == ParseState::InValue) {
        while (position < work.length && !IsLineBreak(text[position])) {
            ++position;
        }
    } else if (work.state == ParseState::InEntryName) {
        while (position < work.length && !IsLineBreak(text[position]) && text[position] != '=' && text[position] != ';') {
            ++position;
        }
    }
    work.position = position;
}

// Reads one byte in the current state.
void ReadByte(ParseWork& work, int byte)
{
    switch (work.state) {
    case ParseState::BetweenItems: ReadBetweenItems(work, byte); break;
    case ParseState::InSectionName: ReadSectionName(work, byte); break;
    case ParseState::InEntryName: ReadEntryName(work, byte); break;
    case ParseState::InValue: ReadValue(work, byte); break;
    }
}

// Counts of the bytes that bound the numbers of sections and entries of a text, and of its
// zero bytes.
struct TextMarks {
    size_t lines;
    size_t headers;  // '[' bytes
    size_t entries;  // '=' bytes
    size_t zeros;
};

// The bytes CountMarks counts in one go: small enough for 32-bit counts, so that the compiler
// can compare and count many bytes at a time.
constexpr ptrdiff_t MarkRun = 1 << 20;

// Counts the marks in one pass.
TextMarks CountMarks(const char* text, ptrdiff_t length)
{
    TextMarks marks{0, 0, 0, 0};
    for (ptrdiff_t start = 0; start < length; start += MarkRun) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text + start);
        const size_t count = static_cast<size_t>(std::min(MarkRun, length - start));
        uint32_t lines = 0;
        uint32_t headers = 0;
        uint32_t entries = 0;
        uint32_t zeros = 0;
        for (size_t i = 0; i < count; ++i) {
            lines += bytes[i] == '\n';
            headers += bytes[i] == '[';
            entries += bytes[i] == '=';
            zeros += bytes[i] == 0;
        }
        marks = TextMarks{marks.lines + lines, marks.headers + headers, marks.entries + entries, marks.zeros + zeros};
    }
    return marks;
}

// Reads the text byte by byte through the states into the store (null: report only); text is
// the store's kept bytes when kept is not null.
int ParseWith(StoreRecord* store, const char* text, char* kept, ptrdiff_t length, bool mayHoldZeros)
{
    ParseWork work{text, kept, length, mayHoldZeros, 0, store, std::string_view(), nullptr, 0, std::string_view(),
                   1, 0, ParseState::BetweenItems, NoByte};
    while (work.position < work.length) {
        SkipItemBytes(work);
        if (work.position == work.length) {
            break;
        }
        int byte = static_cast<unsigned char>(work.text[work.position++]);
        ReadByte(work, byte);
        work.lastByte = byte;
    }
    // A last entry with no line break after it is kept; a cut-off header or entry name is dropped.
    if (work.state == ParseState::InValue) {
        StoreEntry(work, std::string_view(work.text + work.itemStart, static_cast<size_t>(work.length - work.itemStart)));
    }
    return work.result;
}

}  // namespace

int ParseKeptBytes(StoreRecord* store, char* block, char* text, ptrdiff_t length)
{
    KeepBytes(store->texts, block, text, static_cast<size_t>(length));
    text[length] = '\0';
    // Sized from the text before it is read, the lists need not grow while the parse fills them.
    const TextMarks marks = CountMarks(text, length);
    ReserveStore(store, std::min(marks.headers, marks.lines + 1) + 1, std::min(marks.entries, marks.lines + 1));
    int result = ParseWith(store, text, text, length, marks.zeros > 0);
    TrimStore(store);
    MarkKeptTexts(store);
    return result;
}

int IniParse(IniHandle handle, const char* text, ptrdiff_t length)
{
    if (text == nullptr || length < 0) {
        return 1;
    }
    StoreRecord* store = FindStore(handle);
    if (store != nullptr && store->texts.keptBlock == nullptr && static_cast<size_t>(length) <= KeptTextLimit) {
        // The store keeps a copy of the text, one block, and its names and values lie there.
        auto* block = static_cast<char*>(SafeMalloc(static_cast<size_t>(length) + 1));
        std::memcpy(block, text, static_cast<size_t>(length));
        return ParseKeptBytes(store, block, block, length);
    }
    return ParseWith(store, text, nullptr, length, true);
}
