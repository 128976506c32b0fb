// Marks for the address checker: under AddressSanitizer the store makes the bytes that hold no
// text of its own unaddressable, so that a read past a stored text is caught; without the
// checker the marks cost nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZORBAX_ADDRESS_MARKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORBAX_ADDRESS_MARKS 1
#endif
#endif

#ifdef ZORBAX_ADDRESS_MARKS
#include <sanitizer/asan_interface.h>

// True when the marks are checked.
inline constexpr bool AddressMarksChecked = true;
// Bytes left unaddressable after every piece of a store's memory, and the checker's granule.
inline constexpr size_t MarkGap = 16;
inline constexpr size_t MarkGranule = 8;

// Makes the bytes unaddressable for the checker.
inline void MarkUnaddressable(const void* start, size_t bytes)
{
    __asan_poison_memory_region(start, bytes);
}

// Makes the bytes addressable again.
inline void MarkAddressable(const void* start, size_t bytes)
{
    __asan_unpoison_memory_region(start, bytes);
}
#else
inline constexpr bool AddressMarksChecked = false;
inline constexpr size_t MarkGap = 0;
inline constexpr size_t MarkGranule = 1;

// Without the checker there is nothing to mark.
inline void MarkUnaddressable(const void*, size_t) {}
inline void MarkAddressable(const void*, size_t) {}
#endif
