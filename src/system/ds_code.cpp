/*
 * Encoding rotates and reverses the text, then replaces each character by a shift that depends on
 * the key and its position, followed by one step forward in the table. Decoding undoes these steps
 * in the opposite order. A text can only be read back with the key it was written with, and the
 * table's order is part of the stored format.
 */
#include "system/ds_code.h"

#include <algorithm>
#include <cstring>

namespace tervane::system {

namespace {

// The 95 printable characters (codes 32 to 126) in the scrambler's own order.
constexpr char kTable[] =
    "sR1afDVeb92T|Z/ty-OSg\\c[QoN~34z0djlrqY#$pWh;`u8xH{*,:Bi^\">CM)FL%wm5&+vJG].k(X' U!IP<E6A7}@?_=nK";
constexpr int kTableSize = 95;
// The array also holds the terminating null, which is not part of the table.
static_assert(sizeof(kTable) - 1 == kTableSize);

int TablePosition(char c)
{
    // strchr would find the terminating null and give position 95, outside the table.
    if (c == '\0')
        return -1;
    const char* found = std::strchr(kTable, c);
    return found ? static_cast<int>(found - kTable) : -1;
}

// Remainder with the sign of the dividend, as the scrambler was defined.
int Rem(int a, int b)
{
    return a % b;
}

int AsSignedByte(int value)
{
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

char FromCode(int code)
{
    return static_cast<char>(static_cast<uint8_t>(code & 0xFF));
}

} // namespace

void TDsCode::SetOrginWord(const std::string& plain)
{
    m_orginWord = plain;
    m_codeWord = EncodeString(plain);
}

void TDsCode::SetCodeWord(const std::string& scrambled)
{
    m_codeWord = scrambled;
    m_orginWord = DecodeString(scrambled);
}

char TDsCode::EncodeChar(char c, int position) const
{
    const int v = static_cast<int8_t>(c) - 32;
    const int k = static_cast<int>(m_key % kTableSize);
    // Even positions subtract the key and add twice the position; odd ones do the reverse.
    int r = (position % 2 != 0) ? Rem(v + k, kTableSize) - 2 * position + 32
                                : 2 * position + Rem(v - k, kTableSize) + 32;
    r = AsSignedByte(r);
    if (r < 32)
        r += kTableSize;
    const char result = FromCode(r);
    const int at = TablePosition(result);
    return at < 0 ? result : kTable[(at + 1) % kTableSize];
}

char TDsCode::DecodeChar(char c, int position) const
{
    const int at = TablePosition(c);
    const char plain = at < 0 ? c : kTable[(at + kTableSize - 1) % kTableSize];
    const int x = static_cast<uint8_t>(plain);
    const int k = static_cast<int>(m_key % kTableSize);
    // For code 78 at position 0 with key 7777, k is 82: 78 + 82 - 32 is 128, the remainder is 33,
    // and adding 32 gives 65.
    int d = (position % 2 != 0) ? Rem(2 * position + x - k - 32, kTableSize) + 32
                                : Rem(x + k - 2 * position - 32, kTableSize) + 32;
    // The remainder can be negative, which puts the code below the printable range; adding 95
    // brings it back, as from -47 to 48.
    if (AsSignedByte(d) <= 31)
        d += kTableSize;
    return FromCode(d);
}

std::string TDsCode::EncodeString(const std::string& plain) const
{
    std::string text = plain;
    const size_t n = text.size();
    // "abcdef" is rotated by 2 to "cdefab" and reversed to "bafedc".
    if (n > 2)
        std::rotate(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n / 3), text.end());
    std::reverse(text.begin(), text.end());
    for (size_t i = 0; i < n; ++i)
        text[i] = EncodeChar(text[i], static_cast<int>(i));
    return text;
}

std::string TDsCode::DecodeString(const std::string& scrambled) const
{
    std::string text = scrambled;
    const size_t n = text.size();
    // Characters come first, because their positions are those in the scrambled text.
    for (size_t i = 0; i < n; ++i)
        text[i] = DecodeChar(text[i], static_cast<int>(i));
    std::reverse(text.begin(), text.end());
    if (n > 2)
        std::rotate(text.begin(), text.end() - static_cast<std::ptrdiff_t>(n / 3), text.end());
    return text;
}

} // namespace tervane::system
