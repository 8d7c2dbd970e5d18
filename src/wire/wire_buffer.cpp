#include "wire/wire_buffer.h"

#include <cstring>

namespace tervane::rapi {

void WireWriter::U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_data.push_back(static_cast<uint8_t>(value >> shift));
}

void WireWriter::PatchU32(std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_data[offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void WireWriter::U16(uint16_t value)
{
    m_data.push_back(static_cast<uint8_t>(value));
    m_data.push_back(static_cast<uint8_t>(value >> 8));
}

void WireWriter::Bytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        m_data.insert(m_data.end(), bytes, bytes + size);
}

void WireWriter::Units(const std::u16string& text)
{
    for (char16_t unit : text)
        U16(static_cast<uint16_t>(unit));
}

bool WireReader::U32(uint32_t& value)
{
    if (Left() < 4)
        return false;
    const uint8_t* p = m_data + m_offset;
    value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    m_offset += 4;
    return true;
}

bool WireReader::U16(uint16_t& value)
{
    if (Left() < 2)
        return false;
    value = static_cast<uint16_t>(m_data[m_offset] | m_data[m_offset + 1] << 8);
    m_offset += 2;
    return true;
}

bool WireReader::Bytes(std::size_t size, void* out)
{
    if (Left() < size)
        return false;
    if (size > 0)
        std::memcpy(out, m_data + m_offset, size);
    m_offset += size;
    return true;
}

bool WireReader::Bytes(std::size_t size, std::vector<uint8_t>& out)
{
    if (Left() < size)
        return false;
    out.assign(m_data + m_offset, m_data + m_offset + size); // keeps out's room
    m_offset += size;
    return true;
}

bool WireReader::Skip(std::size_t size)
{
    if (Left() < size)
        return false;
    m_offset += size;
    return true;
}

bool WireReader::Units(std::size_t count, std::u16string& text)
{
    if (Left() / 2 < count)
        return false;
    text.clear();
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        uint16_t unit = 0;
        U16(unit);
        text.push_back(static_cast<char16_t>(unit));
    }
    return true;
}

} // namespace tervane::rapi
