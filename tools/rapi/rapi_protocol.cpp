#include "rapi_protocol.h"

#include "wire_buffer.h"

#include <cstring>

namespace tervane::rapi {

namespace {

// One row ties a call to its name and its command number in each version. The lookups search by
// value, so the order of the rows is free, but a call needs exactly one.
struct CallInfo
{
    RapiCall Call;
    const char* Name;
    uint32_t V1;
    uint32_t V2;
};

// Version 2 has no known format for setting attributes. Version 1's file-time calls take the
// form of its other handle calls (handle, then three optional times): built by analogy, since no
// public source knows them; a device that refuses them cannot take a file's time.
constexpr CallInfo kCalls[] = {
    {RapiCall::GetVersion, "CeGetVersionEx", 0x3b, 0x43},
    {RapiCall::FindFirst, "CeFindFirstFile", 0x00, 0x11},
    {RapiCall::FindNext, "CeFindNextFile", 0x01, 0x12},
    {RapiCall::FindClose, "CeFindClose", 0x02, 0x13},
    {RapiCall::FindAll, "CeFindAllFiles", 0x09, 0x1a},
    {RapiCall::GetAttributes, "CeGetFileAttributes", 0x03, 0x14},
    {RapiCall::SetAttributes, "CeSetFileAttributes", 0x04, 0},
    {RapiCall::CreateFile, "CeCreateFile", 0x05, 0x16},
    {RapiCall::ReadFile, "CeReadFile", 0x06, 0x17},
    {RapiCall::WriteFile, "CeWriteFile", 0x07, 0x18},
    {RapiCall::CloseHandle, "CeCloseHandle", 0x08, 0x19},
    {RapiCall::GetFileSize, "CeGetFileSize", 0x1d, 0x2e},
    {RapiCall::GetFileTime, "CeGetFileTime", 0x39, 0x41},
    {RapiCall::SetFileTime, "CeSetFileTime", 0x3a, 0x42},
    {RapiCall::CreateDirectory, "CeCreateDirectory", 0x17, 0x28},
    {RapiCall::RemoveDirectory, "CeRemoveDirectory", 0x18, 0x29},
    {RapiCall::DeleteFile, "CeDeleteFile", 0x1c, 0x2d},
    {RapiCall::MoveFile, "CeMoveFile", 0x1a, 0x2b},
    {RapiCall::RegOpenKey, "CeRegOpenKeyEx", 0x1e, 0x2f},
    {RapiCall::RegCreateKey, "CeRegCreateKeyEx", 0x20, 0x31},
    {RapiCall::RegQueryValue, "CeRegQueryValueEx", 0x26, 0x37},
    {RapiCall::RegCloseKey, "CeRegCloseKey", 0x21, 0x32},
};
// Stops the build when the table and kCallCount differ in length. It cannot tell whether a row is
// doubled or wrong.
static_assert(std::size(kCalls) == kCallCount);

// These struct sizes are sent as part of the format, so the two structs must stay as large as the
// fields written for them, without padding.
constexpr uint32_t kFindDataBytes = sizeof(ce::CE_FIND_DATA);
constexpr uint32_t kVersionInfoBytes = sizeof(ce::CEOSVERSIONINFO);

// EncodeRequest uses this to refuse an empty path. A new call that writes Path has to be listed
// here to get the same check.
bool HasPath(RapiCall call)
{
    switch (call) {
    case RapiCall::FindFirst:
    case RapiCall::FindAll:
    case RapiCall::GetAttributes:
    case RapiCall::SetAttributes:
    case RapiCall::CreateFile:
    case RapiCall::CreateDirectory:
    case RapiCall::RemoveDirectory:
    case RapiCall::DeleteFile:
    case RapiCall::MoveFile:
    case RapiCall::RegOpenKey:
    case RapiCall::RegCreateKey:
    case RapiCall::RegQueryValue:
        return true;
    default:
        return false;
    }
}

// Texts: version 1 "1, units with NUL, text"; version 2 "bytes with NUL, text" (the notes'
// string forms). The program never passes a null text.
void WriteText(WireWriter& out, RapiVersion version, const std::u16string& text)
{
    // The count takes in the NUL: "AB" has 3 units, so version 1 writes 1 and 3, version 2 writes
    // 6, and both go on with 41 00 42 00 00 00.
    const auto units = static_cast<uint32_t>(text.size() + 1);
    if (version == RapiVersion::V1) {
        out.U32(1);
        out.U32(units);
    } else {
        out.U32(units * 2);
    }
    out.Units(text);
    out.U16(0);
}

// units UTF-16 units that end in their only NUL.
bool ReadTerminated(WireReader& in, uint32_t units, std::u16string& text)
{
    if (units == 0 || units > kMaxTextUnits + 1 || !in.Units(units, text))
        return false;
    if (text.back() != u'\0' || text.find(u'\0') != units - 1)
        return false;
    text.pop_back();
    return true;
}

bool ReadText(WireReader& in, RapiVersion version, std::u16string& text)
{
    uint32_t units = 0;
    if (version == RapiVersion::V1) {
        uint32_t present = 0;
        if (!in.U32(present) || present != 1 || !in.U32(units))
            return false;
    } else {
        uint32_t bytes = 0;
        if (!in.U32(bytes) || bytes % 2 != 0)
            return false;
        units = bytes / 2;
    }
    return ReadTerminated(in, units, text);
}

// Version 1's path of the folder and delete/move calls and the value name of a registry query
// travel in the notes' other string form, "1, bytes with NUL, 1, text": an optional parameter
// whose data is sent.
void WriteOptionalText(WireWriter& out, const std::u16string& text)
{
    out.U32(1);
    out.U32(static_cast<uint32_t>(text.size() + 1) * 2);
    out.U32(1);
    out.Units(text);
    out.U16(0);
}

bool ReadOptionalText(WireReader& in, std::u16string& text)
{
    uint32_t present = 0, bytes = 0, sent = 0;
    if (!in.U32(present) || present != 1 || !in.U32(bytes) || bytes % 2 != 0 || !in.U32(sent) ||
        sent != 1)
        return false;
    return ReadTerminated(in, bytes / 2, text);
}

// Version 1's optional parameters: "0" for none; "1, size, 0" for an out-parameter the device
// fills; "1, size, data" for an in-parameter (the write's data, a time to set). Replies carry
// out-parameters as "1, size, 1, data", or "1, size, 0" / "0" when nothing came back.
void WriteOut(WireWriter& out, uint32_t size)
{
    out.U32(1);
    out.U32(size);
    out.U32(0);
}

bool ReadOut(WireReader& in, uint32_t& size)
{
    uint32_t present = 0, sent = 1;
    return in.U32(present) && present == 1 && in.U32(size) && in.U32(sent) && sent == 0;
}

// An out-parameter or none; size stays as it was for none.
bool ReadOutOrNone(WireReader& in, uint32_t& size)
{
    uint32_t present = 0, sent = 1;
    if (!in.U32(present) || present > 1)
        return false;
    return present == 0 || (in.U32(size) && in.U32(sent) && sent == 0);
}

bool ReadNone(WireReader& in)
{
    uint32_t present = 1;
    return in.U32(present) && present == 0;
}

void WriteResult(WireWriter& out, const void* data, uint32_t size)
{
    out.U32(1);
    out.U32(size);
    out.U32(1);
    out.Bytes(data, size);
}

// An out-parameter in a reply; has is false when the device sent none. The size is bounded by
// max.
bool ReadResult(WireReader& in, uint32_t max, bool& has, std::vector<uint8_t>& data)
{
    has = false;
    data.clear();
    uint32_t present = 0, size = 0, sent = 0;
    if (!in.U32(present) || present > 1)
        return false;
    if (present == 0)
        return true;
    if (!in.U32(size) || !in.U32(sent) || sent > 1)
        return false;
    if (sent == 0)
        return true;
    has = true;
    return size <= max && in.Bytes(size, data);
}

// A word-sized out-parameter in a reply: it must be four bytes when sent.
bool ReadResultWord(WireReader& in, uint32_t& value)
{
    bool has = false;
    std::vector<uint8_t> data;
    if (!ReadResult(in, 4, has, data) || (has && data.size() != 4))
        return false;
    if (has)
        WireReader(data).U32(value);
    return true;
}

void WriteResultWord(WireWriter& out, uint32_t value)
{
    WireWriter word;
    word.U32(value);
    WriteResult(out, word.Data().data(), 4);
}

void WriteTime(WireWriter& out, const ce::FILETIME& time)
{
    out.U32(time.dwLowDateTime);
    out.U32(time.dwHighDateTime);
}

bool ReadTime(WireReader& in, ce::FILETIME& time)
{
    return in.U32(time.dwLowDateTime) && in.U32(time.dwHighDateTime);
}

// The size word stands in front of the record and is not part of it. The name array goes out in
// full, however short the name, which is what makes the record as long as that word says.
void WriteFindData(WireWriter& out, const ce::CE_FIND_DATA& data)
{
    out.U32(kFindDataBytes);
    out.U32(data.dwFileAttributes);
    WriteTime(out, data.ftCreationTime);
    WriteTime(out, data.ftLastAccessTime);
    WriteTime(out, data.ftLastWriteTime);
    out.U32(data.nFileSizeHigh);
    out.U32(data.nFileSizeLow);
    out.U32(data.dwOID);
    for (char16_t unit : data.cFileName)
        out.U16(static_cast<uint16_t>(unit));
}

// The name must end within the record: a device may not hand over a longer name.
bool NameTerminated(const ce::CE_FIND_DATA& data)
{
    for (char16_t unit : data.cFileName)
        if (unit == u'\0')
            return true;
    return false;
}

bool ReadFindData(WireReader& in, ce::CE_FIND_DATA& data)
{
    uint32_t size = 0;
    // A record may end early inside the name but not before it. The fields ahead of the name take
    // 40 bytes, so with one name unit the least is 42; an odd size would split a unit.
    if (!in.U32(size) || size < offsetof(ce::CE_FIND_DATA, cFileName) + 2 ||
        size > kFindDataBytes || size % 2 != 0)
        return false;
    data = {};
    std::vector<uint8_t> raw;
    if (!in.Bytes(size, raw))
        return false;
    // Zeros stand in for what a short record left out, so the reads below can cover the full
    // struct. They also end the name: 42 bytes whose last unit is 'A' give the name "A". A
    // full-size record gets no padding and must bring its own NUL.
    raw.resize(kFindDataBytes, 0);
    WireReader fields(raw);
    uint16_t unit = 0;
    bool ok = fields.U32(data.dwFileAttributes) && ReadTime(fields, data.ftCreationTime) &&
              ReadTime(fields, data.ftLastAccessTime) && ReadTime(fields, data.ftLastWriteTime) &&
              fields.U32(data.nFileSizeHigh) && fields.U32(data.nFileSizeLow) &&
              fields.U32(data.dwOID);
    for (auto& name : data.cFileName) {
        ok = ok && fields.U16(unit);
        name = static_cast<char16_t>(unit);
    }
    return ok && NameTerminated(data);
}

// A failed find's record is of any size the device gives, 0 included, or missing (the peer's
// reader takes whatever size word comes, rapi_buffer.c); nothing in it is used.
bool SkipFailedFindData(WireReader& in)
{
    uint32_t size = 0;
    if (in.AtEnd())
        return true;
    return in.U32(size) && size <= kFindDataBytes && in.Skip(size);
}

std::size_t NameUnits(const ce::CE_FIND_DATA& data)
{
    std::size_t units = 0;
    // The bound is tested before the unit, so a name without a NUL counts as the whole array and
    // nothing past it is read.
    while (units < std::size(data.cFileName) && data.cFileName[units] != u'\0')
        ++units;
    return units;
}

// An entry holds just the fields whose flags are set and does not say which ones, so the reader
// must be given the same flags. The name's length leads the entry, but the name itself comes last.
void WriteFindAllEntry(WireWriter& out, RapiVersion version, uint32_t flags,
                       const ce::CE_FIND_DATA& data)
{
    const auto units = static_cast<uint32_t>(NameUnits(data) + 1);
    // With the NUL, "a.txt" is announced as 6 in version 1 and as 12 in version 2.
    if (flags & ce::FAF_NAME)
        out.U32(version == RapiVersion::V1 ? units : units * 2);
    if (flags & ce::FAF_ATTRIBUTES)
        out.U32(data.dwFileAttributes);
    if (flags & ce::FAF_CREATION_TIME)
        WriteTime(out, data.ftCreationTime);
    if (flags & ce::FAF_LASTACCESS_TIME)
        WriteTime(out, data.ftLastAccessTime);
    if (flags & ce::FAF_LASTWRITE_TIME)
        WriteTime(out, data.ftLastWriteTime);
    if (flags & ce::FAF_SIZE_HIGH)
        out.U32(data.nFileSizeHigh);
    if (flags & ce::FAF_SIZE_LOW)
        out.U32(data.nFileSizeLow);
    if (flags & ce::FAF_OID)
        out.U32(data.dwOID);
    if (flags & ce::FAF_NAME) {
        // Copies units - 1 units and leaves the NUL to the write after the loop, so the text is
        // terminated whatever the array holds.
        for (uint32_t i = 0; i + 1 < units; ++i)
            out.U16(static_cast<uint16_t>(data.cFileName[i]));
        out.U16(0);
    }
}

bool ReadFindAllEntry(WireReader& in, RapiVersion version, uint32_t flags, ce::CE_FIND_DATA& data)
{
    // Fields that were not asked for stay zero.
    data = {};
    uint32_t units = 0;
    if (flags & ce::FAF_NAME) {
        uint32_t length = 0;
        if (!in.U32(length))
            return false;
        if (version == RapiVersion::V2) {
            if (length % 2 != 0)
                return false;
            // From here on the length counts units in both versions.
            length /= 2;
        }
        // The memcpy below copies this many units, so kMaxNameUnits must not be larger than the
        // cFileName array.
        if (length == 0 || length > kMaxNameUnits)
            return false;
        units = length;
    }
    // Once a read fails, ok stays false and the later reads are skipped, so no field is taken from
    // the wrong place.
    bool ok = true;
    if (flags & ce::FAF_ATTRIBUTES)
        ok = ok && in.U32(data.dwFileAttributes);
    if (flags & ce::FAF_CREATION_TIME)
        ok = ok && ReadTime(in, data.ftCreationTime);
    if (flags & ce::FAF_LASTACCESS_TIME)
        ok = ok && ReadTime(in, data.ftLastAccessTime);
    if (flags & ce::FAF_LASTWRITE_TIME)
        ok = ok && ReadTime(in, data.ftLastWriteTime);
    if (flags & ce::FAF_SIZE_HIGH)
        ok = ok && in.U32(data.nFileSizeHigh);
    if (flags & ce::FAF_SIZE_LOW)
        ok = ok && in.U32(data.nFileSizeLow);
    if (flags & ce::FAF_OID)
        ok = ok && in.U32(data.dwOID);
    if (ok && units > 0) {
        std::u16string name;
        // A NUL at the end is required, since the copy adds none of its own.
        if (!in.Units(units, name) || name.back() != u'\0')
            return false;
        std::memcpy(data.cFileName, name.data(), units * sizeof(char16_t));
    }
    return ok;
}

void WriteVersionInfo(WireWriter& out, const ce::CEOSVERSIONINFO& info)
{
    // The size goes out twice: first as the length of the record, then as the record's own first
    // field. ReadVersionInfo checks the first and stores the second as it comes.
    out.U32(kVersionInfoBytes);
    out.U32(kVersionInfoBytes);
    out.U32(info.dwMajorVersion);
    out.U32(info.dwMinorVersion);
    out.U32(info.dwBuildNumber);
    out.U32(info.dwPlatformId);
    for (char16_t unit : info.szCSDVersion)
        out.U16(static_cast<uint16_t>(unit));
}

bool ReadVersionInfo(WireReader& in, ce::CEOSVERSIONINFO& info)
{
    uint32_t size = 0;
    if (!in.U32(size) || size != kVersionInfoBytes)
        return false;
    info = {};
    uint16_t unit = 0;
    bool ok = in.U32(info.dwOSVersionInfoSize) && in.U32(info.dwMajorVersion) &&
              in.U32(info.dwMinorVersion) && in.U32(info.dwBuildNumber) &&
              in.U32(info.dwPlatformId);
    for (auto& c : info.szCSDVersion) {
        ok = ok && in.U16(unit);
        c = static_cast<char16_t>(unit);
    }
    // A text that fills the whole array loses its last unit here instead of failing the reply, so
    // users of the struct find a NUL.
    info.szCSDVersion[std::size(info.szCSDVersion) - 1] = u'\0';
    return ok;
}

// Requests in the forms the peer's client writes them (the notes' sources for version 1 and
// version 2); where the notes and the peer differ, the peer's form is what devices answered.
void WriteParameters(WireWriter& out, RapiVersion version, const RapiRequest& r)
{
    const bool v1 = version == RapiVersion::V1;
    switch (r.Call) {
    case RapiCall::GetVersion:
        break; // no parameters in either version: the device fills a whole record
    case RapiCall::FindFirst:
    case RapiCall::GetAttributes:
        WriteText(out, version, r.Path); // the record comes back without being asked for
        break;
    case RapiCall::FindNext:
    case RapiCall::FindClose:
    case RapiCall::CloseHandle:
    case RapiCall::RegCloseKey:
        out.U32(r.Handle);
        break;
    case RapiCall::GetFileTime:
        out.U32(r.Handle);
        if (v1)
            for (int i = 0; i < 3; ++i)
                WriteOut(out, sizeof(ce::FILETIME));
        break;
    case RapiCall::FindAll:
        WriteText(out, version, r.Path);
        out.U32(r.A);
        break;
    case RapiCall::RemoveDirectory:
    case RapiCall::DeleteFile:
        if (v1)
            WriteOptionalText(out, r.Path);
        else
            WriteText(out, version, r.Path);
        break;
    case RapiCall::CreateDirectory:
        if (v1) {
            WriteOptionalText(out, r.Path);
            out.U32(0); // no security attributes
        } else {
            WriteText(out, version, r.Path);
        }
        break;
    case RapiCall::SetAttributes:
        // Version 1: the attributes come before the path.
        out.U32(r.A);
        WriteText(out, version, r.Path);
        break;
    case RapiCall::CreateFile:
        // The path comes first in version 2 and last in version 1.
        if (!v1)
            WriteText(out, version, r.Path);
        out.U32(r.A);
        out.U32(r.B);
        out.U32(r.C);
        out.U32(r.D);
        out.U32(0); // no template file
        if (v1)
            WriteText(out, version, r.Path);
        break;
    case RapiCall::ReadFile:
        out.U32(r.Handle);
        if (v1) {
            WriteOut(out, r.A); // the buffer, filled by the device
            out.U32(0);         // no overlapped record
        } else {
            out.U32(r.A);
        }
        break;
    case RapiCall::WriteFile:
        out.U32(r.Handle);
        if (v1)
            out.U32(1);
        out.U32(static_cast<uint32_t>(r.Data.size()));
        out.Bytes(r.Data.data(), r.Data.size());
        if (v1)
            out.U32(0); // no overlapped record
        break;
    case RapiCall::GetFileSize:
        // The high word is an optional out-parameter in both versions.
        out.U32(r.Handle);
        if (r.A)
            WriteOut(out, 4);
        else
            out.U32(0);
        break;
    case RapiCall::SetFileTime:
        // Each time: "8, time" or "0" in version 2; "1, 8, time" or "0" in version 1.
        out.U32(r.Handle);
        for (const auto& time : r.Times) {
            if (time && v1)
                out.U32(1);
            out.U32(time ? 8 : 0);
            if (time)
                WriteTime(out, *time);
        }
        break;
    case RapiCall::MoveFile:
        if (v1) {
            WriteOptionalText(out, r.Path);
            WriteOptionalText(out, r.Path2);
        } else {
            WriteText(out, version, r.Path);
            WriteText(out, version, r.Path2);
        }
        break;
    case RapiCall::RegOpenKey:
        out.U32(r.Handle);
        WriteText(out, version, r.Path);
        break;
    case RapiCall::RegCreateKey:
        out.U32(r.Handle);
        WriteText(out, version, r.Path);
        out.U32(0); // no class text
        break;
    case RapiCall::RegQueryValue:
        out.U32(r.Handle);
        if (v1) {
            // Optional name, reserved (none), type, data and size out; the size also goes in.
            WriteOptionalText(out, r.Path);
            out.U32(0);
            WriteOut(out, 4);
            if (r.A)
                WriteOut(out, r.A);
            else
                out.U32(0);
            WriteResultWord(out, r.A);
        } else {
            WriteText(out, version, r.Path);
            out.U32(r.A);
        }
        break;
    }
}

bool ReadParameters(WireReader& in, RapiVersion version, RapiRequest& r)
{
    const bool v1 = version == RapiVersion::V1;
    uint32_t marker = 0;
    uint32_t size = 0;
    switch (r.Call) {
    case RapiCall::GetVersion:
        return true;
    case RapiCall::FindFirst:
    case RapiCall::GetAttributes:
        return ReadText(in, version, r.Path);
    case RapiCall::FindNext:
    case RapiCall::FindClose:
    case RapiCall::CloseHandle:
    case RapiCall::RegCloseKey:
        return in.U32(r.Handle);
    case RapiCall::GetFileTime:
        if (!in.U32(r.Handle))
            return false;
        for (int i = 0; v1 && i < 3; ++i)
            if (!ReadOut(in, size) || size != sizeof(ce::FILETIME))
                return false;
        return true;
    case RapiCall::FindAll:
        return ReadText(in, version, r.Path) && in.U32(r.A);
    case RapiCall::RemoveDirectory:
    case RapiCall::DeleteFile:
        return v1 ? ReadOptionalText(in, r.Path) : ReadText(in, version, r.Path);
    case RapiCall::CreateDirectory:
        if (!v1)
            return ReadText(in, version, r.Path);
        return ReadOptionalText(in, r.Path) && ReadNone(in);
    case RapiCall::SetAttributes:
        return in.U32(r.A) && ReadText(in, version, r.Path);
    case RapiCall::CreateFile: {
        uint32_t templateFile = 0;
        if (!v1 && !ReadText(in, version, r.Path))
            return false;
        if (!(in.U32(r.A) && in.U32(r.B) && in.U32(r.C) && in.U32(r.D) && in.U32(templateFile)))
            return false;
        return !v1 || ReadText(in, version, r.Path);
    }
    case RapiCall::ReadFile:
        if (!in.U32(r.Handle))
            return false;
        if (!v1)
            return in.U32(r.A);
        return ReadOut(in, r.A) && ReadNone(in);
    case RapiCall::WriteFile:
        if (!in.U32(r.Handle) || (v1 && !(in.U32(marker) && marker == 1)) || !in.U32(size) ||
            size > kMaxPiece || !in.Bytes(size, r.Data))
            return false;
        return !v1 || ReadNone(in);
    case RapiCall::GetFileSize:
        if (!in.U32(r.Handle) || !in.U32(marker) || marker > 1)
            return false;
        r.A = marker;
        return marker == 0 || (in.U32(size) && size == 4 && in.U32(marker) && marker == 0);
    case RapiCall::SetFileTime:
        if (!in.U32(r.Handle))
            return false;
        for (auto& time : r.Times) {
            if (!in.U32(size) || (v1 && size == 1 && !in.U32(size)))
                return false;
            if (size != 0 && size != 8)
                return false;
            if (size == 8) {
                ce::FILETIME value{};
                if (!ReadTime(in, value))
                    return false;
                time = value;
            }
        }
        return true;
    case RapiCall::MoveFile:
        if (v1)
            return ReadOptionalText(in, r.Path) && ReadOptionalText(in, r.Path2);
        return ReadText(in, version, r.Path) && ReadText(in, version, r.Path2);
    case RapiCall::RegOpenKey:
        return in.U32(r.Handle) && ReadText(in, version, r.Path);
    case RapiCall::RegCreateKey:
        return in.U32(r.Handle) && ReadText(in, version, r.Path) && in.U32(marker) && marker == 0;
    case RapiCall::RegQueryValue: {
        if (!in.U32(r.Handle))
            return false;
        if (!v1)
            return ReadText(in, version, r.Path) && in.U32(r.A);
        uint32_t typeBytes = 4, dataBytes = 0, sent = 0;
        if (!ReadOptionalText(in, r.Path) || !ReadNone(in) || !ReadOutOrNone(in, typeBytes) ||
            typeBytes != 4 || !ReadOutOrNone(in, dataBytes))
            return false;
        // The size goes in as "1, 4, 1, bytes".
        if (!(in.U32(marker) && marker == 1 && in.U32(size) && size == 4 && in.U32(sent) &&
              sent == 1 && in.U32(r.A)))
            return false;
        return dataBytes == 0 || dataBytes == r.A;
    }
    }
    return false;
}

void WriteResults(WireWriter& out, RapiVersion version, const RapiRequest& request,
                  const RapiReply& r)
{
    const bool v1 = version == RapiVersion::V1;
    if (request.Call == RapiCall::FindAll) {
        // Version 1 sends no last-error word; version 2 sends one and an unexplained word.
        if (!v1) {
            out.U32(r.LastError);
            out.U32(r.Value);
        }
        out.U32(static_cast<uint32_t>(r.Found.size()));
        for (const auto& entry : r.Found)
            WriteFindAllEntry(out, version, request.A, entry);
        return;
    }
    out.U32(r.LastError);
    out.U32(r.Value);
    switch (request.Call) {
    case RapiCall::GetVersion:
        WriteVersionInfo(out, r.Version);
        break;
    case RapiCall::FindFirst:
    case RapiCall::FindNext:
        if (r.Found.empty())
            out.U32(0); // a failed find: a record of size 0
        else
            WriteFindData(out, r.Found.front());
        break;
    case RapiCall::ReadFile:
        out.U32(static_cast<uint32_t>(r.Data.size()));
        out.Bytes(r.Data.data(), r.Data.size());
        break;
    case RapiCall::WriteFile:
        out.U32(r.Extra);
        break;
    case RapiCall::GetFileSize:
        if (request.A)
            WriteResultWord(out, r.Extra);
        else
            out.U32(0);
        break;
    case RapiCall::GetFileTime:
        if (!v1) {
            for (const auto& time : r.Times)
                WriteTime(out, time);
        } else if (r.Value) {
            for (const auto& time : r.Times) {
                WireWriter bytes;
                WriteTime(bytes, time);
                WriteResult(out, bytes.Data().data(), sizeof(ce::FILETIME));
            }
        }
        break;
    case RapiCall::RegOpenKey:
        if (r.Value == ce::ERROR_SUCCESS)
            out.U32(r.Extra);
        break;
    case RapiCall::RegCreateKey:
        if (r.Value == ce::ERROR_SUCCESS) {
            out.U32(r.Extra);
            out.U32(r.Extra2);
        }
        break;
    case RapiCall::RegQueryValue:
        if (r.Value != ce::ERROR_SUCCESS)
            break;
        if (v1) {
            WriteResultWord(out, r.Extra);
            WriteResult(out, r.Data.data(), static_cast<uint32_t>(r.Data.size()));
            WriteResultWord(out, r.Extra2);
        } else {
            out.U32(r.Extra);
            out.U32(r.Extra2);
            out.Bytes(r.Data.data(), r.Data.size());
        }
        break;
    default:
        break;
    }
}

bool ReadResults(WireReader& in, RapiVersion version, const RapiRequest& request, RapiReply& r)
{
    const bool v1 = version == RapiVersion::V1;
    if (request.Call == RapiCall::FindAll) {
        if (!v1 && !(in.U32(r.LastError) && in.U32(r.Value)))
            return false;
        uint32_t count = 0;
        if (!in.U32(count) || count > kMaxFindAllEntries)
            return false;
        // Each entry takes at least a word; a count the reply cannot hold is refused before
        // anything is allocated for it.
        if (count > in.Left() / 4)
            return false;
        r.Found.resize(count);
        for (auto& entry : r.Found)
            if (!ReadFindAllEntry(in, version, request.A, entry))
                return false;
        return in.AtEnd();
    }
    if (!in.U32(r.LastError) || !in.U32(r.Value))
        return false;
    uint32_t size = 0;
    bool has = false;
    switch (request.Call) {
    case RapiCall::GetVersion:
        if (!ReadVersionInfo(in, r.Version))
            return false;
        break;
    case RapiCall::FindFirst:
    case RapiCall::FindNext: {
        const bool failed =
            request.Call == RapiCall::FindFirst ? r.Value == 0xFFFFFFFF : r.Value == 0;
        if (failed)
            return SkipFailedFindData(in) && in.AtEnd();
        r.Found.resize(1);
        if (!ReadFindData(in, r.Found.front()))
            return false;
        break;
    }
    case RapiCall::ReadFile:
        if (!in.U32(size) || size > request.A || size > kMaxPiece || !in.Bytes(size, r.Data))
            return false;
        break;
    case RapiCall::WriteFile:
        if (!in.U32(r.Extra) || r.Extra > request.Data.size())
            return false;
        break;
    case RapiCall::GetFileSize:
        if (!ReadResultWord(in, r.Extra))
            return false;
        break;
    case RapiCall::GetFileTime:
        if (!v1) {
            for (auto& time : r.Times)
                if (!ReadTime(in, time))
                    return false;
            break;
        }
        // Version 1 (by analogy): a failed call may end here.
        if (!r.Value && in.AtEnd())
            return true;
        for (auto& time : r.Times) {
            std::vector<uint8_t> bytes;
            if (!ReadResult(in, sizeof(ce::FILETIME), has, bytes) ||
                (has && bytes.size() != sizeof(ce::FILETIME)) || (r.Value && !has))
                return false;
            if (has) {
                WireReader fields(bytes);
                ReadTime(fields, time);
            }
        }
        break;
    case RapiCall::RegOpenKey:
        if (r.Value == ce::ERROR_SUCCESS && !in.U32(r.Extra))
            return false;
        break;
    case RapiCall::RegCreateKey:
        if (r.Value == ce::ERROR_SUCCESS && !(in.U32(r.Extra) && in.U32(r.Extra2)))
            return false;
        break;
    case RapiCall::RegQueryValue:
        if (r.Value != ce::ERROR_SUCCESS)
            break;
        if (v1) {
            // Type, data and full size, each an out-parameter (backend_ops_1's registry reader).
            if (!ReadResultWord(in, r.Extra) || !ReadResult(in, kMaxPiece, has, r.Data) ||
                !ReadResultWord(in, r.Extra2))
                return false;
            // More than was asked for is skipped, as the peer's reader does.
            if (r.Data.size() > request.A)
                r.Data.resize(request.A);
        } else {
            if (!in.U32(r.Extra) || !in.U32(r.Extra2))
                return false;
            // The device says how long the value is; it may send no more than was asked.
            const uint32_t sent = r.Extra2 < request.A ? r.Extra2 : request.A;
            if (sent > kMaxPiece || !in.Bytes(sent, r.Data))
                return false;
        }
        break;
    default:
        break;
    }
    return in.AtEnd();
}

// A frame written with a placeholder length word first gets its length.
std::vector<uint8_t> Framed(WireWriter& frame)
{
    // The length does not count its own word: a frame of placeholder, command and handle has 12
    // bytes and gets the length 8.
    frame.PatchU32(0, static_cast<uint32_t>(frame.Size() - 4));
    return frame.Take();
}

bool TextFits(const std::u16string& text)
{
    // Leaves out the NUL, which ReadText allows for with its extra unit, so a text that passes
    // here is not too long for the other side.
    return text.size() <= kMaxTextUnits;
}

} // namespace

// A result of 0 is ambiguous, as it is also the number of FindFirst in version 1. Callers have to
// tell the two apart, as EncodeRequest does.
uint32_t CommandNumber(RapiVersion version, RapiCall call)
{
    for (const auto& info : kCalls)
        if (info.Call == call)
            return version == RapiVersion::V1 ? info.V1 : info.V2;
    return 0;
}

bool CallOf(RapiVersion version, uint32_t command, RapiCall& call)
{
    for (const auto& info : kCalls) {
        const uint32_t number = version == RapiVersion::V1 ? info.V1 : info.V2;
        // A zero is a real number in version 1 (find-first) but marks "unknown" elsewhere.
        const bool known =
            number != 0 || (version == RapiVersion::V1 && info.Call == RapiCall::FindFirst);
        // Command 0 in version 1 thus finds FindFirst and not GetFileTime, whose 0 marks a gap; in
        // version 2 it finds nothing. On failure call is left as it was.
        if (known && number == command) {
            call = info.Call;
            return true;
        }
    }
    return false;
}

const char* CallName(RapiCall call)
{
    for (const auto& info : kCalls)
        if (info.Call == call)
            return info.Name;
    // A call without a row still gives a printable text and not a null pointer.
    return "?";
}

uint32_t MaxReplyBytes(RapiCall call)
{
    // A find-all reply brings a whole listing at once. The others carry at most one piece of data,
    // and the 4096 bytes on top leave room for the words around it.
    if (call == RapiCall::FindAll)
        return 64u * 1024 * 1024;
    return kMaxPiece + 4096;
}

// An empty result means the request was refused. It cannot be taken for a frame, which has at
// least a length word and a command.
std::vector<uint8_t> EncodeRequest(RapiVersion version, const RapiRequest& request,
                                   std::vector<uint8_t> storage)
{
    const uint32_t command = CommandNumber(version, request.Call);
    const bool known =
        command != 0 || (version == RapiVersion::V1 && request.Call == RapiCall::FindFirst);
    // The checks come before the first write because WriteParameters has no way to report a
    // failure.
    if (!known || !TextFits(request.Path) || !TextFits(request.Path2) ||
        request.Data.size() > kMaxPiece || (HasPath(request.Call) && request.Path.empty()))
        return {};
    WireWriter body(std::move(storage));
    // Holds the place of the length, which Framed fills in at offset 0, so it has to be the first
    // word written.
    body.U32(0);
    body.U32(command);
    WriteParameters(body, version, request);
    return Framed(body);
}

bool DecodeRequest(RapiVersion version, const uint8_t* body, std::size_t size, RapiRequest& request)
{
    if (size > kMaxRequestBytes)
        return false;
    WireReader in(body, size);
    uint32_t command = 0;
    // Clearing a vector keeps its room, so moving Data out and back saves the buffer from the
    // reset below and a run of writes can reuse it.
    std::vector<uint8_t> data = std::move(request.Data);
    data.clear();
    request = {};
    request.Data = std::move(data);
    // CallOf sets request.Call, which ReadParameters needs to choose the layout.
    if (!in.U32(command) || !CallOf(version, command, request.Call))
        return false;
    return ReadParameters(in, version, request) && in.AtEnd();
}

std::vector<uint8_t> EncodeReply(RapiVersion version, const RapiRequest& request,
                                 const RapiReply& reply, std::vector<uint8_t> storage)
{
    WireWriter body(std::move(storage));
    body.U32(0);
    if (version == RapiVersion::V1) {
        // Version 1 starts with a flag. When it is 1 the HRESULT follows and ends the frame, so no
        // results are sent. Version 2 has neither word, and Failed and HResult do not reach the
        // other side.
        body.U32(reply.Failed ? 1 : 0);
        if (reply.Failed) {
            body.U32(reply.HResult);
            return Framed(body);
        }
    }
    WriteResults(body, version, request, reply);
    return Framed(body);
}

bool DecodeReply(RapiVersion version, const RapiRequest& request, const uint8_t* body,
                 std::size_t size, RapiReply& reply)
{
    // Keeps the data buffer's room for the next piece.
    std::vector<uint8_t> data = std::move(reply.Data);
    data.clear();
    reply = {};
    reply.Data = std::move(data);
    // The limit depends on the call, so a size that is fine for a find-all can be refused for a
    // read.
    if (size > MaxReplyBytes(request.Call))
        return false;
    WireReader in(body, size);
    if (version == RapiVersion::V1) {
        uint32_t flag = 0;
        if (!in.U32(flag) || flag > 1)
            return false;
        if (flag == 1) {
            reply.Failed = true;
            // True means here that the failure was read correctly, not that the call worked;
            // callers must still look at reply.Failed.
            return in.U32(reply.HResult) && in.AtEnd();
        }
    }
    return ReadResults(in, version, request, reply);
}

} // namespace tervane::rapi
