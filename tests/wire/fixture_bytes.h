// Building blocks of the codec's byte fixtures, written independently of the codec: little-endian
// words and concatenation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tervane::rapi::test {

using Bytes = std::vector<uint8_t>;

inline Bytes W(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(w >> shift));
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace tervane::rapi::test
