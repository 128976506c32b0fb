// The input of a fuzz target read front to back as the choices that build one run: every read
// past the end gives 0, so that any input, however short, builds a whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// The next byte, 0 past the end.
inline uint8_t NextByte(FuzzInput& in)
{
    return in.at < in.size ? in.data[in.at++] : 0;
}

// A choice among count (at least 1), from the next byte.
inline int Choose(FuzzInput& in, int count)
{
    return NextByte(in) % count;
}

// One of the table's values, chosen by the next byte.
template <typename T, size_t N>
const T& ChooseFrom(FuzzInput& in, const T (&table)[N])
{
    return table[NextByte(in) % N];
}

// Every byte not read yet.
inline std::string RestOf(FuzzInput& in)
{
    std::string rest(reinterpret_cast<const char*>(in.data + in.at), in.size - in.at);
    in.at = in.size;
    return rest;
}
