/*
 * Turns the fields of remote-API packets into bytes and back, on top of WireWriter and WireReader.
 * FieldWriter and FieldReader mirror each other: what one puts out under a method name, the other
 * takes in under the same name and in the same order, so a layout change must be made on both
 * sides. Each writer method returns true, while a reader method returns false on a short or
 * malformed field. After a false the reader may have consumed part of the field and filled part of
 * the output, so the packet should be given up.
 */
#include "wire/wire_fields.h"

#include <cstring>

namespace tervane::rapi {

namespace {

// The sizes of the structures in memory also serve as their sizes on the wire, so the words and
// units written for a record must add up to exactly this.
constexpr uint32_t kFindDataBytes = sizeof(ce::CE_FIND_DATA);
constexpr uint32_t kVersionInfoBytes = sizeof(ce::CEOSVERSIONINFO);

// Low word first; GetTime relies on the same order.
void PutTime(WireWriter& out, const ce::FILETIME& time)
{
    out.U32(time.dwLowDateTime);
    out.U32(time.dwHighDateTime);
}

bool GetTime(WireReader& in, ce::FILETIME& time)
{
    return in.U32(time.dwLowDateTime) && in.U32(time.dwHighDateTime);
}

// units UTF-16 units that end in their only NUL.
bool ReadTerminated(WireReader& in, uint32_t units, std::u16string& text)
{
    // The count includes the NUL, hence the extra unit in the limit. Refusing 0 here also keeps
    // back() below from being called on an empty text.
    if (units == 0 || units > kMaxTextUnits + 1 || !in.Units(units, text))
        return false;
    // For "ab" the count is 3 and the first NUL must be at index 2. A NUL found earlier would hide
    // the units after it, so such a text is refused.
    if (text.back() != u'\0' || text.find(u'\0') != units - 1)
        return false;
    // Callers get the text without its terminator, which the writer adds again.
    text.pop_back();
    return true;
}

// The name must end within the record: a device may not hand over a longer name.
bool NameTerminated(const ce::CE_FIND_DATA& data)
{
    for (char16_t unit : data.cFileName)
        if (unit == u'\0')
            return true;
    return false;
}

std::size_t NameUnits(const ce::CE_FIND_DATA& data)
{
    std::size_t units = 0;
    // The bound comes first, so a name that fills the whole array ends the count without a read
    // past it.
    while (units < std::size(data.cFileName) && data.cFileName[units] != u'\0')
        ++units;
    return units;
}

// An entry holds just the fields its flags select, in this fixed order, with nothing to mark them.
// Both sides must therefore use the same flags. The name is split: its length comes first, its
// units last.
void PutFindAllEntry(WireWriter& out, RapiVersion version, uint32_t flags,
                     const ce::CE_FIND_DATA& data)
{
    // The terminator is counted: "a.txt" gives 6, sent as 6 in version 1 and as 12 in version 2.
    const auto units = static_cast<uint32_t>(NameUnits(data) + 1);
    if (flags & ce::FAF_NAME)
        out.U32(version == RapiVersion::V1 ? units : units * 2);
    if (flags & ce::FAF_ATTRIBUTES)
        out.U32(data.dwFileAttributes);
    if (flags & ce::FAF_CREATION_TIME)
        PutTime(out, data.ftCreationTime);
    if (flags & ce::FAF_LASTACCESS_TIME)
        PutTime(out, data.ftLastAccessTime);
    if (flags & ce::FAF_LASTWRITE_TIME)
        PutTime(out, data.ftLastWriteTime);
    if (flags & ce::FAF_SIZE_HIGH)
        out.U32(data.nFileSizeHigh);
    if (flags & ce::FAF_SIZE_LOW)
        out.U32(data.nFileSizeLow);
    if (flags & ce::FAF_OID)
        out.U32(data.dwOID);
    if (flags & ce::FAF_NAME) {
        // Stops one short of the count, because the last unit is the NUL written after the loop.
        for (uint32_t i = 0; i + 1 < units; ++i)
            out.U16(static_cast<uint16_t>(data.cFileName[i]));
        out.U16(0);
    }
}

bool GetFindAllEntry(WireReader& in, RapiVersion version, uint32_t flags, ce::CE_FIND_DATA& data)
{
    // Fields the flags leave out read as zero, and a name not asked for is an empty text.
    data = {};
    uint32_t units = 0;
    if (flags & ce::FAF_NAME) {
        // Version 1 counts the name in characters, version 2 in bytes.
        uint32_t length = 0;
        if (!in.U32(length))
            return false;
        if (version == RapiVersion::V2) {
            if (length % 2 != 0)
                return false;
            length /= 2;
        }
        // This limit is what keeps the copy into cFileName below within the array, so it must not
        // exceed the units the array holds.
        if (length == 0 || length > kMaxNameUnits)
            return false;
        units = length;
    }
    // Once one read fails, the short circuit skips all later ones, and the false reaches the
    // return.
    bool ok = true;
    if (flags & ce::FAF_ATTRIBUTES)
        ok = ok && in.U32(data.dwFileAttributes);
    if (flags & ce::FAF_CREATION_TIME)
        ok = ok && GetTime(in, data.ftCreationTime);
    if (flags & ce::FAF_LASTACCESS_TIME)
        ok = ok && GetTime(in, data.ftLastAccessTime);
    if (flags & ce::FAF_LASTWRITE_TIME)
        ok = ok && GetTime(in, data.ftLastWriteTime);
    if (flags & ce::FAF_SIZE_HIGH)
        ok = ok && in.U32(data.nFileSizeHigh);
    if (flags & ce::FAF_SIZE_LOW)
        ok = ok && in.U32(data.nFileSizeLow);
    if (flags & ce::FAF_OID)
        ok = ok && in.U32(data.dwOID);
    if (ok && units > 0) {
        std::u16string name;
        // The last unit must be the NUL; an earlier one is tolerated and simply ends the name
        // sooner.
        if (!in.Units(units, name) || name.back() != u'\0')
            return false;
        std::memcpy(data.cFileName, name.data(), units * sizeof(char16_t));
    }
    return ok;
}

} // namespace

bool FieldWriter::Word(uint32_t value)
{
    m_out.U32(value);
    return true;
}

bool FieldWriter::Time(const ce::FILETIME& time)
{
    PutTime(m_out, time);
    return true;
}

// For "abc" version 1 writes a presence word 1 and the count 4, version 2 only the byte count 8.
// The same 8 bytes of text follow in both.
bool FieldWriter::Text(RapiVersion version, const std::u16string& text)
{
    const auto units = static_cast<uint32_t>(text.size() + 1);
    if (version == RapiVersion::V1) {
        m_out.U32(1);
        m_out.U32(units);
    } else {
        m_out.U32(units * 2);
    }
    m_out.Units(text);
    m_out.U16(0);
    return true;
}

// Three words come before the text: present, size in bytes, and a mark that the content follows.
// "abc" gives 1, 8, 1 and then 8 bytes.
bool FieldWriter::OptionalText(const std::u16string& text)
{
    m_out.U32(1);
    m_out.U32(static_cast<uint32_t>(text.size() + 1) * 2);
    m_out.U32(1);
    m_out.Units(text);
    m_out.U16(0);
    return true;
}

// Describes a buffer to be filled by the other side: present, its size, and 0 because no content
// travels with it.
bool FieldWriter::OutParameter(uint32_t size)
{
    m_out.U32(1);
    m_out.U32(size);
    m_out.U32(0);
    return true;
}

// An absent parameter is a single 0 word, with no size or content mark after it.
bool FieldWriter::OutOrNone(bool present, uint32_t size)
{
    return present ? OutParameter(size) : Word(0);
}

bool FieldWriter::Data(const std::vector<uint8_t>& data, uint32_t)
{
    m_out.U32(static_cast<uint32_t>(data.size()));
    m_out.Bytes(data.data(), data.size());
    return true;
}

// No length is written, so the reader must already know the size from another field.
bool FieldWriter::Raw(const std::vector<uint8_t>& data, uint32_t)
{
    m_out.Bytes(data.data(), data.size());
    return true;
}

// A value that is not sent shrinks to one 0 word. Otherwise present, size and content mark come
// before the bytes.
bool FieldWriter::Result(const std::vector<uint8_t>& data, uint32_t, bool sent)
{
    if (!sent)
        return Word(0);
    m_out.U32(1);
    m_out.U32(static_cast<uint32_t>(data.size()));
    m_out.U32(1);
    m_out.Bytes(data.data(), data.size());
    return true;
}

// The value 5 goes out as the words 1, 4, 1, 5.
bool FieldWriter::ResultWord(uint32_t value, bool sent)
{
    WireWriter word;
    word.U32(value);
    return Result(word.Data(), 4, sent);
}

// The time is built in a scratch writer first, so that Result can put its size in front of it.
bool FieldWriter::ResultTime(const ce::FILETIME& time, bool)
{
    WireWriter bytes;
    PutTime(bytes, time);
    return Result(bytes.Data(), sizeof(ce::FILETIME));
}

bool FieldWriter::FindRecord(const std::vector<ce::CE_FIND_DATA>& found, bool failed)
{
    // A size word of 0 stands for no record; the reader takes it only when the find is known to
    // have failed.
    if (failed || found.empty())
        return Word(0);
    const ce::CE_FIND_DATA& data = found.front();
    m_out.U32(kFindDataBytes);
    m_out.U32(data.dwFileAttributes);
    PutTime(m_out, data.ftCreationTime);
    PutTime(m_out, data.ftLastAccessTime);
    PutTime(m_out, data.ftLastWriteTime);
    m_out.U32(data.nFileSizeHigh);
    m_out.U32(data.nFileSizeLow);
    m_out.U32(data.dwOID);
    // The whole name array goes out, unused units included, because the record has a fixed size.
    for (char16_t unit : data.cFileName)
        m_out.U16(static_cast<uint16_t>(unit));
    return true;
}

bool FieldWriter::FindAllEntries(RapiVersion version, uint32_t flags,
                                 const std::vector<ce::CE_FIND_DATA>& found)
{
    m_out.U32(static_cast<uint32_t>(found.size()));
    for (const auto& entry : found)
        PutFindAllEntry(m_out, version, flags, entry);
    return true;
}

bool FieldWriter::VersionRecord(const ce::CEOSVERSIONINFO& info)
{
    // The size appears twice on purpose: first as the length of the block, then as the structure's
    // own size member. The reader takes them as two separate words.
    m_out.U32(kVersionInfoBytes);
    m_out.U32(kVersionInfoBytes);
    m_out.U32(info.dwMajorVersion);
    m_out.U32(info.dwMinorVersion);
    m_out.U32(info.dwBuildNumber);
    m_out.U32(info.dwPlatformId);
    for (char16_t unit : info.szCSDVersion)
        m_out.U16(static_cast<uint16_t>(unit));
    return true;
}

bool FieldReader::Word(uint32_t& value)
{
    return m_in.U32(value);
}

bool FieldReader::Fixed(uint32_t value)
{
    // The word is consumed even when it does not match.
    uint32_t read = 0;
    return m_in.U32(read) && read == value;
}

// The limit is inclusive, and the value is stored even when it is refused.
bool FieldReader::Choice(uint32_t& value, uint32_t max)
{
    return m_in.U32(value) && value <= max;
}

bool FieldReader::Time(ce::FILETIME& time)
{
    return GetTime(m_in, time);
}

bool FieldReader::Text(RapiVersion version, std::u16string& text)
{
    uint32_t units = 0;
    // Both forms are brought to a count of units before the shared check: 8 bytes in version 2 are
    // the 4 units of "abc" with its NUL.
    if (version == RapiVersion::V1) {
        uint32_t present = 0;
        if (!m_in.U32(present) || present != 1 || !m_in.U32(units))
            return false;
    } else {
        uint32_t bytes = 0;
        if (!m_in.U32(bytes) || bytes % 2 != 0)
            return false;
        units = bytes / 2;
    }
    return ReadTerminated(m_in, units, text);
}

bool FieldReader::OptionalText(std::u16string& text)
{
    uint32_t present = 0, bytes = 0, sent = 0;
    if (!m_in.U32(present) || present != 1 || !m_in.U32(bytes) || bytes % 2 != 0 ||
        !m_in.U32(sent) || sent != 1)
        return false;
    return ReadTerminated(m_in, bytes / 2, text);
}

bool FieldReader::OutParameter(uint32_t& size)
{
    uint32_t present = 0, sent = 1;
    return m_in.U32(present) && present == 1 && m_in.U32(size) && m_in.U32(sent) && sent == 0;
}

bool FieldReader::OutOrNone(bool& present, uint32_t& size)
{
    uint32_t marker = 0, sent = 1;
    if (!m_in.U32(marker) || marker > 1)
        return false;
    // Set before the size is read, so size has a meaning only when present is true; for an absent
    // parameter it keeps its old value.
    present = marker == 1;
    return !present || (m_in.U32(size) && m_in.U32(sent) && sent == 0);
}

bool FieldReader::Data(std::vector<uint8_t>& data, uint32_t max)
{
    uint32_t size = 0;
    // The length comes from the peer, so it is held against the caller's limit before any bytes
    // are read.
    return m_in.U32(size) && size <= max && m_in.Bytes(size, data);
}

bool FieldReader::Raw(std::vector<uint8_t>& data, uint32_t size)
{
    return size <= kMaxPiece && m_in.Bytes(size, data);
}

// Two forms mean no value and still succeed: a lone 0 word, and a present parameter whose content
// mark is 0. In both, sent stays false and data is empty.
bool FieldReader::Result(std::vector<uint8_t>& data, uint32_t max, bool& sent)
{
    sent = false;
    data.clear();
    uint32_t present = 0, size = 0, has = 0;
    if (!m_in.U32(present) || present > 1)
        return false;
    if (present == 0)
        return true;
    if (!m_in.U32(size) || !m_in.U32(has) || has > 1)
        return false;
    if (has == 0)
        return true;
    // Set before the size check and the read, so sent can be true on a failed return; test the
    // return value first.
    sent = true;
    return size <= max && m_in.Bytes(size, data);
}

bool FieldReader::ResultWord(uint32_t& value, bool& sent)
{
    std::vector<uint8_t> data;
    // Result only sets an upper limit, so a value of 2 bytes passes it and is refused here by the
    // exact size.
    if (!Result(data, 4, sent) || (sent && data.size() != 4))
        return false;
    // A value that was not sent leaves the caller's variable untouched.
    if (sent)
        WireReader(data).U32(value);
    return true;
}

bool FieldReader::ResultTime(ce::FILETIME& time, bool& sent)
{
    std::vector<uint8_t> data;
    if (!Result(data, sizeof(ce::FILETIME), sent) || (sent && data.size() != sizeof time))
        return false;
    if (sent) {
        WireReader fields(data);
        GetTime(fields, time);
    }
    return true;
}

bool FieldReader::FindRecord(std::vector<ce::CE_FIND_DATA>& found, bool failed)
{
    uint32_t size = 0;
    if (failed) {
        // A failed find's record is of any size the device gives, 0 included, or missing (the
        // peer's reader takes whatever size word comes); nothing in it is used.
        return m_in.AtEnd() || (m_in.U32(size) && size <= kFindDataBytes && m_in.Skip(size));
    }
    // A device may cut the record short after the name, but the fixed fields and at least one unit
    // of the name must be there. An odd size would split a unit.
    if (!m_in.U32(size) || size < offsetof(ce::CE_FIND_DATA, cFileName) + 2 ||
        size > kFindDataBytes || size % 2 != 0)
        return false;
    found.assign(1, ce::CE_FIND_DATA{});
    ce::CE_FIND_DATA& data = found.front();
    std::vector<uint8_t> raw;
    if (!m_in.Bytes(size, raw))
        return false;
    // Filling up with zeros lets the fixed reads below run over a short record, and ends a cut
    // name: if 3 units were sent, the fourth reads as NUL.
    raw.resize(kFindDataBytes, 0);
    WireReader fields(raw);
    uint16_t unit = 0;
    bool ok = fields.U32(data.dwFileAttributes) && GetTime(fields, data.ftCreationTime) &&
              GetTime(fields, data.ftLastAccessTime) && GetTime(fields, data.ftLastWriteTime) &&
              fields.U32(data.nFileSizeHigh) && fields.U32(data.nFileSizeLow) &&
              fields.U32(data.dwOID);
    for (auto& name : data.cFileName) {
        ok = ok && fields.U16(unit);
        name = static_cast<char16_t>(unit);
    }
    // Only a name that fills the whole array can lack its NUL here, and it is refused rather than
    // cut.
    return ok && NameTerminated(data);
}

bool FieldReader::FindAllEntries(RapiVersion version, uint32_t flags,
                                 std::vector<ce::CE_FIND_DATA>& found)
{
    uint32_t count = 0;
    if (!m_in.U32(count) || count > kMaxFindAllEntries)
        return false;
    // Each entry takes at least a word; a count the reply cannot hold is refused before
    // anything is allocated for it.
    if (count > m_in.Left() / 4)
        return false;
    found.resize(count);
    for (auto& entry : found)
        if (!GetFindAllEntry(m_in, version, flags, entry))
            return false;
    return true;
}

bool FieldReader::VersionRecord(ce::CEOSVERSIONINFO& info)
{
    uint32_t size = 0;
    // The size must match exactly, unlike a find record, which may be shorter. A refused size
    // leaves info as it was.
    if (!m_in.U32(size) || size != kVersionInfoBytes)
        return false;
    info = {};
    uint16_t unit = 0;
    bool ok = m_in.U32(info.dwOSVersionInfoSize) && m_in.U32(info.dwMajorVersion) &&
              m_in.U32(info.dwMinorVersion) && m_in.U32(info.dwBuildNumber) &&
              m_in.U32(info.dwPlatformId);
    for (auto& c : info.szCSDVersion) {
        ok = ok && m_in.U16(unit);
        c = static_cast<char16_t>(unit);
    }
    // The last unit is overwritten whatever the device sent, so a text that is too long is cut
    // here instead of refused.
    info.szCSDVersion[std::size(info.szCSDVersion) - 1] = u'\0';
    return ok;
}

} // namespace tervane::rapi
