/*
 * Replaces control bytes by three-byte UTF-8 symbols, one byte at a time; multi-byte UTF-8 letters
 * pass unchanged because their bytes are all 0x80 or above.
 */
#include "storage/log_escape.h"

namespace tervane::storage {

namespace {

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

void AppendPicture(std::string& out, unsigned char c)
{
    const unsigned int code = c == 0x7F ? 0x2421u : 0x2400u + c;
    // The three-byte UTF-8 form: LF (0x0A) becomes code 0x240A, written as the bytes E2 90 8A.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

} // namespace

std::string EscapeLogText(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && !IsControl(static_cast<unsigned char>(text[first])))
        ++first;
    if (first == text.size())
        return text;
    std::string out = text.substr(0, first);
    for (size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsControl(c))
            AppendPicture(out, c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace tervane::storage
