#include "link/wipe.h"

#include <cstring>

namespace tervane::link {

void Wipe(void* data, std::size_t size)
{
    if (data && size)
        ::explicit_bzero(data, size);
}

void Wipe(std::string& text)
{
    Wipe(text.data(), text.capacity());
    text.clear();
}

void Wipe(std::u16string& text)
{
    Wipe(text.data(), text.capacity() * sizeof(char16_t));
    text.clear();
}

void Wipe(std::vector<uint8_t>& bytes)
{
    Wipe(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace tervane::link
