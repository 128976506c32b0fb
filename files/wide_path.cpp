// Conversion of the store's ANSI paths to the wide calls' full paths; see wide_path.h.
#include "files/wide_path.h"

#include <windows.h>

#include <cwchar>

#include "files/fatal.h"

namespace {

// The prefixes of the extended form, for a drive path and for a network path.
constexpr const wchar_t* ExtendedPrefix = L"\\\\?\\";
constexpr const wchar_t* ExtendedNetworkPrefix = L"\\\\?\\UNC\\";

// A new block of count wide characters.
wchar_t* NewWideText(size_t count)
{
    return static_cast<wchar_t*>(SafeMalloc(count * sizeof(wchar_t)));
}

// True when text starts with prefix.
bool StartsWith(const wchar_t* text, const wchar_t* prefix)
{
    return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

// full in the extended form: \\?\C:\... for a drive path, \\?\UNC\server\share\... for a
// network path (\\server\share\...). full itself is released.
wchar_t* ExtendedForm(wchar_t* full)
{
    bool network = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t* prefix = network ? ExtendedNetworkPrefix : ExtendedPrefix;
    const wchar_t* rest = network ? full + 2 : full;
    wchar_t* extended = WidePathWithSuffix(prefix, rest);
    SafeFree(full);
    return extended;
}

}  // namespace

wchar_t* WidePath(const char* path)
{
    int count = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (count <= 0) {
        return nullptr;
    }
    wchar_t* wide = NewWideText(static_cast<size_t>(count));
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, count) != count) {
        SafeFree(wide);
        return nullptr;
    }
    return wide;
}

wchar_t* FullWidePath(const wchar_t* path)
{
    DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (size == 0) {
        return nullptr;
    }
    wchar_t* full = NewWideText(size);
    DWORD length = GetFullPathNameW(path, size, full, nullptr);
    if (length == 0 || length >= size) {
        SafeFree(full);
        return nullptr;
    }
    if (length < MAX_PATH || StartsWith(full, ExtendedPrefix) || StartsWith(full, L"\\\\.\\")) {
        return full;
    }
    return ExtendedForm(full);
}

wchar_t* WidePathWithSuffix(const wchar_t* text, const wchar_t* suffix)
{
    size_t textLength = std::wcslen(text);
    size_t suffixLength = std::wcslen(suffix);
    wchar_t* joined = NewWideText(textLength + suffixLength + 1);
    std::wmemcpy(joined, text, textLength);
    std::wmemcpy(joined + textLength, suffix, suffixLength + 1);
    return joined;
}
