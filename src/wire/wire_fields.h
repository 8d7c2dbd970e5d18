// The building blocks of the remote-API layouts, each one step that writes a field or reads it
// back: FieldWriter and FieldReader offer the same steps, so that one layout per call (in
// call_layouts.h) serves both directions. Every step returns false when a field does not read;
// the reader bounds every length the device gives.
#pragma once

#include "device/ce_api.h"
#include "wire/rapi_protocol.h"
#include "wire/wire_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tervane::rapi {

class FieldWriter final
{
public:
    static constexpr bool Reading = false;
    explicit FieldWriter(WireWriter& out) : m_out(out) {}

    bool Word(uint32_t value);
    // A word of one value (an absent parameter, a present marker).
    bool Fixed(uint32_t value) { return Word(value); }
    // A word that only takes the values 0 to max (a marker).
    bool Choice(uint32_t value, uint32_t /*max*/) { return Word(value); }
    bool Check(bool /*holds*/) { return true; }
    // Whether the layout has nothing more to give: a writer decides by what it writes.
    bool Finished() { return true; }
    bool Time(const ce::FILETIME& time);
    // Texts: version 1 "1, units with NUL, text"; version 2 "bytes with NUL, text".
    bool Text(RapiVersion version, const std::u16string& text);
    // Version 1's other string form: "1, bytes with NUL, 1, text".
    bool OptionalText(const std::u16string& text);
    // Version 1's out-parameter in a request: "1, size, 0".
    bool OutParameter(uint32_t size);
    // An out-parameter when present, else "0".
    bool OutOrNone(bool present, uint32_t size);
    // "count, bytes".
    bool Data(const std::vector<uint8_t>& data, uint32_t /*max*/);
    bool Raw(const std::vector<uint8_t>& data, uint32_t /*size*/);
    // An out-parameter in a reply: "1, size, 1, data" when sent, else "0".
    bool Result(const std::vector<uint8_t>& data, uint32_t /*max*/, bool sent = true);
    bool ResultWord(uint32_t value, bool sent = true);
    bool ResultTime(const ce::FILETIME& time, bool /*sent*/ = true);
    // The find record: its size (560), then the record; a failed find's record is empty.
    bool FindRecord(const std::vector<ce::CE_FIND_DATA>& found, bool failed);
    // Count, then the entries with the fields flags asks for.
    bool FindAllEntries(RapiVersion version, uint32_t flags,
                        const std::vector<ce::CE_FIND_DATA>& found);
    bool VersionRecord(const ce::CEOSVERSIONINFO& info);

private:
    WireWriter& m_out;
};

class FieldReader final
{
public:
    static constexpr bool Reading = true;
    explicit FieldReader(WireReader& in) : m_in(in) {}

    bool Word(uint32_t& value);
    bool Fixed(uint32_t value);
    bool Choice(uint32_t& value, uint32_t max);
    bool Check(bool holds) { return holds; }
    bool Finished() { return m_in.AtEnd(); }
    bool Time(ce::FILETIME& time);
    bool Text(RapiVersion version, std::u16string& text);
    bool OptionalText(std::u16string& text);
    bool OutParameter(uint32_t& size);
    bool OutOrNone(bool& present, uint32_t& size);
    bool Data(std::vector<uint8_t>& data, uint32_t max);
    bool Raw(std::vector<uint8_t>& data, uint32_t size);
    // sent tells whether the device sent the value.
    bool Result(std::vector<uint8_t>& data, uint32_t max, bool& sent);
    bool ResultWord(uint32_t& value, bool& sent);
    bool ResultTime(ce::FILETIME& time, bool& sent);
    bool FindRecord(std::vector<ce::CE_FIND_DATA>& found, bool failed);
    bool FindAllEntries(RapiVersion version, uint32_t flags, std::vector<ce::CE_FIND_DATA>& found);
    bool VersionRecord(ce::CEOSVERSIONINFO& info);

private:
    WireReader& m_in;
};

} // namespace tervane::rapi
