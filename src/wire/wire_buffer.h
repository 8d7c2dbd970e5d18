// Little-endian framing helpers for the device link: a writer that builds one frame and a
// reader that never reads past what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tervane::rapi {

class WireWriter final
{
public:
    WireWriter() = default;
    // Writes into storage, emptied first, so that a caller can hand back a buffer it keeps.
    explicit WireWriter(std::vector<uint8_t> storage) : m_data(std::move(storage))
    {
        m_data.clear();
    }

    void U32(uint32_t value);
    // Overwrites four bytes written before.
    void PatchU32(std::size_t offset, uint32_t value);
    void U16(uint16_t value);
    void Bytes(const void* data, std::size_t size);
    // UTF-16LE units without a terminator.
    void Units(const std::u16string& text);
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Take() { return std::move(m_data); }
    std::size_t Size() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
};

class WireReader final
{
public:
    WireReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit WireReader(const std::vector<uint8_t>& data) : WireReader(data.data(), data.size()) {}

    bool U32(uint32_t& value);
    bool U16(uint16_t& value);
    bool Bytes(std::size_t size, void* out);
    bool Bytes(std::size_t size, std::vector<uint8_t>& out);
    bool Skip(std::size_t size);
    // count UTF-16LE units into text.
    bool Units(std::size_t count, std::u16string& text);
    std::size_t Left() const { return m_size - m_offset; }
    bool AtEnd() const { return m_offset == m_size; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace tervane::rapi
