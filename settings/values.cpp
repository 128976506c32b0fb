// Typed values: readers that decode raw values into texts, pairs, integers and truth values, and
// writers that encode them back into raw values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "settings/name_index.h"
#include "settings/settings.h"
#include "settings/store.h"

namespace {

// Room for any number written by IniWriteInt or IniWriteFloat.
constexpr size_t NumberTextSize = 64;

// A bounded destination: bytes past its room are dropped, and a zero byte always fits.
struct TextSink {
    char* dest;
    size_t size;
    size_t used;
};

// Appends a byte when it still leaves room for the ending zero byte.
void PutByte(TextSink& sink, char byte)
{
    if (sink.used + 1 < sink.size) {
        sink.dest[sink.used++] = byte;
    }
}

// Ends the text with a zero byte.
void EndText(TextSink& sink)
{
    if (sink.dest != nullptr && sink.size > 0) {
        sink.dest[sink.used] = '\0';
    }
}

// The byte that a backslash followed by byte stands for.
char TranslateEscape(char byte)
{
    switch (byte) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return byte;
    }
}

// True for space and tab.
bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// Copies the quoted text that starts after the opening quote at text; gives where it ended.
const char* DecodeQuoted(const char* text, TextSink& sink)
{
    const char* p = text + 1;
    while (*p != '\0') {
        char byte = *p++;
        if (byte == '"') {
            break;
        }
        if (byte == '\\') {
            if (*p == '\0') {
                break;  // a backslash that ends the value gives nothing
            }
            byte = TranslateEscape(*p++);
        }
        PutByte(sink, byte);
    }
    return p;
}

// Copies the bare text up to the first blank; gives where it ended.
const char* DecodeBare(const char* text, TextSink& sink)
{
    const char* p = text;
    while (*p != '\0' && !IsBlank(*p)) {
        PutByte(sink, *p++);
    }
    return p;
}

// Decodes one text, quoted or bare, into dest and ends it; gives where the text ended.
const char* DecodeText(const char* text, char* dest, size_t destSize)
{
    TextSink sink{dest, dest == nullptr ? 0 : destSize, 0};
    const char* end = (*text == '"') ? DecodeQuoted(text, sink) : DecodeBare(text, sink);
    EndText(sink);
    return end;
}

// The raw value of the entry, or null when the entry is missing.
const char* FindValue(IniHandle h, const char* section, const char* entry)
{
    return FindRawValue(h, section, entry);
}

// True when the first length bytes of value equal word with A-Z folded.
bool StartsWithFolded(const char* value, std::string_view word)
{
    std::string_view text(value);
    return text.size() >= word.size() && NamesEqualFolded(text.substr(0, word.size()), word);
}

// True when value is digit followed by its end or a blank.
bool IsLoneDigit(const char* value, char digit)
{
    return value[0] == digit && (value[1] == '\0' || IsBlank(value[1]));
}

// Bytes that the quoted form of text needs between its quotes.
size_t EscapedLength(const char* text)
{
    size_t length = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        length += (*p == '\\' || *p == '"' || *p == '\n' || *p == '\r') ? 2 : 1;
    }
    return length;
}

// Writes text with its backslashes, double quotes and line breaks escaped; gives the end.
char* PutEscaped(char* out, const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '\\': *out++ = '\\'; *out++ = '\\'; break;
        case '"': *out++ = '\\'; *out++ = '"'; break;
        case '\n': *out++ = '\\'; *out++ = 'n'; break;
        case '\r': *out++ = '\\'; *out++ = 'r'; break;
        default: *out++ = *p; break;
        }
    }
    return out;
}

// Writes text between double quotes, escaped; gives the end.
char* PutQuoted(char* out, const char* text)
{
    *out++ = '"';
    out = PutEscaped(out, text);
    *out++ = '"';
    return out;
}

}  // namespace

void IniReadText(IniHandle h, const char* section, const char* entry, char* dest, size_t destSize)
{
    const char* value = FindValue(h, section, entry);
    if (value != nullptr) {
        DecodeText(value, dest, destSize);
    }
}

void IniReadTextPair(IniHandle h, const char* section, const char* entry,
                     char* first, size_t firstSize, char* second, size_t secondSize)
{
    const char* value = FindValue(h, section, entry);
    if (value == nullptr) {
        return;
    }
    const char* rest = DecodeText(value, first, firstSize);
    while (IsBlank(*rest)) {
        ++rest;
    }
    if (*rest != '\0') {
        DecodeText(rest, second, secondSize);
    }
}

int IniReadInt(IniHandle h, const char* section, const char* entry, int32_t* target)
{
    StoreRecord* store = FindStore(h);
    if (store == nullptr || store->sectionIndex.count == 0) {
        return 1;
    }
    const char* value = FindValue(h, section, entry);
    if (value == nullptr) {
        return 0;
    }
    bool hexadecimal = value[0] == '0' && value[1] == 'x';
    const char* digits = hexadecimal ? value + 2 : value;
    char* end = nullptr;
    long long number = std::strtoll(digits, &end, hexadecimal ? 16 : 10);
    // Numbers beyond 32 bits give the nearest end of the range, as a 32-bit strtol would.
    if (number > INT32_MAX) {
        number = INT32_MAX;
    } else if (number < INT32_MIN) {
        number = INT32_MIN;
    }
    if (target != nullptr) {
        *target = static_cast<int32_t>(number);
    }
    bool clean = end != digits && (*end == '\0' || IsBlank(*end));
    return clean ? 0 : 1;
}

void IniReadBool(IniHandle h, const char* section, const char* entry, int32_t* target)
{
    const char* value = FindValue(h, section, entry);
    if (value == nullptr || target == nullptr) {
        return;
    }
    if (StartsWithFolded(value, "true") || IsLoneDigit(value, '1')) {
        *target = 1;
    } else if (StartsWithFolded(value, "false") || IsLoneDigit(value, '0')) {
        *target = 0;
    }
}

void IniWriteText(IniHandle h, const char* section, const char* entry, const char* text)
{
    if (text == nullptr) {
        return;
    }
    auto* raw = static_cast<char*>(SafeMalloc(EscapedLength(text) + 3));
    *PutQuoted(raw, text) = '\0';
    IniSetValue(h, section, entry, raw);
    SafeFree(raw);
}

void IniWriteTextPair(IniHandle h, const char* section, const char* entry, const char* first, const char* second)
{
    if (first == nullptr || second == nullptr) {
        return;
    }
    auto* raw = static_cast<char*>(SafeMalloc(EscapedLength(first) + EscapedLength(second) + 6));
    char* out = PutQuoted(raw, first);
    *out++ = ' ';
    *PutQuoted(out, second) = '\0';
    IniSetValue(h, section, entry, raw);
    SafeFree(raw);
}

void IniWriteInt(IniHandle h, const char* section, const char* entry, int32_t value, int hexadecimal)
{
    char raw[NumberTextSize];
    if (hexadecimal != 0) {
        std::snprintf(raw, sizeof(raw), "0x%X", static_cast<unsigned int>(value));
    } else {
        std::snprintf(raw, sizeof(raw), "%d", static_cast<int>(value));
    }
    IniSetValue(h, section, entry, raw);
}

void IniWriteBool(IniHandle h, const char* section, const char* entry, int32_t value)
{
    IniSetValue(h, section, entry, value != 0 ? "1" : "0");
}

void IniWriteFloat(IniHandle h, const char* section, const char* entry, double value)
{
    char raw[NumberTextSize];
    std::snprintf(raw, sizeof(raw), "%g", value);
    IniSetValue(h, section, entry, raw);
}
