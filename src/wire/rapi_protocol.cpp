/*
 * Builds and reads the frames of remote-API calls and their replies for both protocol versions. A
 * table links each call to its command number; the fields after the head are left to
 * layout::RequestLayout and layout::ReplyLayout, which run with a FieldWriter to encode and a
 * FieldReader to decode. Encoders return a whole frame with its length word, while decoders expect
 * the body after that word. The reply head names no command, so both reply functions need the
 * request being answered.
 */
#include "wire/rapi_protocol.h"

#include "wire/call_layouts.h"
#include "wire/wire_buffer.h"

namespace tervane::rapi {

namespace {

// One row for each call, with its command number in either version. A 0 means no known number,
// except for FindFirst in version 1, where it is the number itself.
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
// Compares counts only. A new call needs its enum value, a higher kCallCount and a row here, and a
// place in HasPath if it takes a path.
static_assert(std::size(kCalls) == kCallCount);

// The calls for which EncodeRequest refuses an empty Path. A call not listed counts as having
// none, so its empty path would be encoded without complaint.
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

// A frame written with a placeholder length word first gets its length.
std::vector<uint8_t> Framed(WireWriter& frame)
{
    // The length leaves out its own four bytes: a 12-byte frame gets 8. The placeholder must have
    // been the first thing written.
    frame.PatchU32(0, static_cast<uint32_t>(frame.Size() - 4));
    return frame.Take();
}

bool TextFits(const std::u16string& text)
{
    return text.size() <= kMaxTextUnits;
}

} // namespace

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
        // In version 2, command 0 equals the number in the SetAttributes row, but known is false
        // there, so the search goes on and ends with false. On false, call is left unchanged.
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
    return "?";
}

uint32_t MaxReplyBytes(RapiCall call)
{
    // A FindAll reply holds a whole listing, so it may reach 64 MiB. Other replies get one piece
    // plus 4096 bytes for the fields around it, 69632 in all.
    if (call == RapiCall::FindAll)
        return 64u * 1024 * 1024;
    return kMaxPiece + 4096;
}

std::vector<uint8_t> EncodeRequest(RapiVersion version, const RapiRequest& request,
                                   std::vector<uint8_t> storage)
{
    const uint32_t command = CommandNumber(version, request.Call);
    // CommandNumber returns 0 both for "unknown" and for version 1's FindFirst, so the two are
    // told apart here by the same rule as in CallOf.
    const bool known =
        command != 0 || (version == RapiVersion::V1 && request.Call == RapiCall::FindFirst);
    // An empty vector is the sign of refusal. It cannot be mistaken for a frame, which has at
    // least the length and command words.
    if (!known || !TextFits(request.Path) || !TextFits(request.Path2) ||
        request.Data.size() > kMaxPiece || (HasPath(request.Call) && request.Path.empty()))
        return {};
    WireWriter body(std::move(storage));
    body.U32(0);
    body.U32(command);
    FieldWriter fields(body);
    layout::RequestLayout(fields, version, request);
    return Framed(body);
}

bool DecodeRequest(RapiVersion version, const uint8_t* body, std::size_t size, RapiRequest& request)
{
    // Checked before anything is read, and before request is touched.
    if (size > kMaxRequestBytes)
        return false;
    WireReader in(body, size);
    uint32_t command = 0;
    // The buffer is taken out before the reset and put back after it, so its memory can serve the
    // next request while every field starts from its default.
    std::vector<uint8_t> data = std::move(request.Data);
    data.clear();
    request = {};
    request.Data = std::move(data);
    if (!in.U32(command) || !CallOf(version, command, request.Call))
        return false;
    FieldReader fields(in);
    // The fields must use up the body exactly; leftover bytes make the request invalid.
    return layout::RequestLayout(fields, version, request) && in.AtEnd();
}

std::vector<uint8_t> EncodeReply(RapiVersion version, const RapiRequest& request,
                                 const RapiReply& reply, std::vector<uint8_t> storage)
{
    WireWriter body(std::move(storage));
    body.U32(0);
    // Only version 1 has this head: 0 and then the call's fields, or 1 and then the HResult with
    // nothing after it. A refusal is thus 12 bytes with its length word. In version 2 Failed and
    // HResult are not written here.
    if (version == RapiVersion::V1) {
        body.U32(reply.Failed ? 1 : 0);
        if (reply.Failed) {
            body.U32(reply.HResult);
            return Framed(body);
        }
    }
    FieldWriter fields(body);
    layout::ReplyLayout(fields, version, request, reply);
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
    // Comes after the reset, so even a reply refused for its size leaves no results of an earlier
    // call behind.
    if (size > MaxReplyBytes(request.Call))
        return false;
    WireReader in(body, size);
    if (version == RapiVersion::V1) {
        uint32_t flag = 0;
        if (!in.U32(flag) || flag > 1)
            return false;
        if (flag == 1) {
            reply.Failed = true;
            // A refusal by the device is still a well-formed reply and returns true. Callers must
            // look at Failed as well as at the result.
            return in.U32(reply.HResult) && in.AtEnd();
        }
    }
    FieldReader fields(in);
    // The request tells the layout which fields to expect, so it must be the one that was sent. A
    // reply with bytes left over is refused.
    return layout::ReplyLayout(fields, version, request, reply) && in.AtEnd();
}

} // namespace tervane::rapi
