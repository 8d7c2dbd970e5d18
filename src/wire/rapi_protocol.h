// The remote-API messages of both protocol versions: requests as the PC sends them and replies
// as the device sends them, each encodable and decodable, so that the wire library and the
// simulated device share one codec. Every length read from the wire is bounded.
#pragma once

#include "device/ce_api.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervane::rapi {

// Version 1: CE 3/4 (a failure head in each reply); version 2: Windows Mobile 5/6, CE 5/6.
enum class RapiVersion : uint32_t
{
    V1 = 1,
    V2 = 2
};

enum class RapiCall : uint32_t
{
    GetVersion,
    FindFirst,
    FindNext,
    FindClose,
    FindAll,
    GetAttributes,
    SetAttributes,
    CreateFile,
    ReadFile,
    WriteFile,
    CloseHandle,
    GetFileSize,
    GetFileTime,
    SetFileTime,
    CreateDirectory,
    RemoveDirectory,
    DeleteFile,
    MoveFile,
    RegOpenKey,
    RegCreateKey,
    RegQueryValue,
    RegCloseKey,
};
inline constexpr uint32_t kCallCount = 22;

// Reads and writes travel in pieces of at most this many bytes.
inline constexpr uint32_t kMaxPiece = 64 * 1024;
// Texts sent or accepted, in UTF-16 units before the terminator.
inline constexpr uint32_t kMaxTextUnits = 1024;
// Names inside find data, with the terminator.
inline constexpr uint32_t kMaxNameUnits = ce::MAX_PATH;
inline constexpr uint32_t kMaxFindAllEntries = 1u << 16;
inline constexpr uint32_t kMaxRequestBytes = kMaxPiece + 4096;

// The command number of a call in a version; 0 when the version's format of that call is not
// known (the library then falls back or fails the call). Version 1's file-time calls have a
// form built by analogy with its other calls: no public source knows theirs.
uint32_t CommandNumber(RapiVersion version, RapiCall call);
bool CallOf(RapiVersion version, uint32_t command, RapiCall& call);
const char* CallName(RapiCall call);

// The most bytes a reply to this call may hold after its length word.
uint32_t MaxReplyBytes(RapiCall call);

struct RapiRequest
{
    RapiCall Call = RapiCall::GetVersion;
    uint32_t Handle = 0; // file, find or registry key handle
    std::u16string Path; // without the terminator
    std::u16string Path2;
    // Per call: FindAll flags; SetAttributes attributes; CreateFile access, share, creation,
    // flags; ReadFile count; GetFileSize 1 when the high word is asked for; RegQueryValue
    // buffer bytes.
    uint32_t A = 0, B = 0, C = 0, D = 0;
    std::vector<uint8_t> Data;                        // WriteFile
    std::array<std::optional<ce::FILETIME>, 3> Times; // SetFileTime: creation, access, write
};

struct RapiReply
{
    // Version 1 only: the device refused the call as a whole.
    bool Failed = false;
    uint32_t HResult = 0;
    uint32_t LastError = 0;
    uint32_t Value = 0; // the call's return value (a flag, a handle, attributes, a size, ...)
    // GetFileSize high word; WriteFile bytes written; RegOpenKey/RegCreateKey key;
    // RegQueryValue type.
    uint32_t Extra = 0;
    // RegCreateKey disposition; RegQueryValue full size of the value.
    uint32_t Extra2 = 0;
    std::vector<uint8_t> Data;           // ReadFile, RegQueryValue
    std::vector<ce::CE_FIND_DATA> Found; // FindFirst/FindNext: one entry; FindAll: all
    std::array<ce::FILETIME, 3> Times{};
    ce::CEOSVERSIONINFO Version{};
};

// A whole frame: length word, command number, parameters. Empty when the version has no
// format for the call or a text or piece is too long. storage is reused for the frame.
std::vector<uint8_t> EncodeRequest(RapiVersion version, const RapiRequest& request,
                                   std::vector<uint8_t> storage = {});
// body is the frame after its length word.
bool DecodeRequest(RapiVersion version, const uint8_t* body, std::size_t size,
                   RapiRequest& request);

// A whole reply frame: length word and body.
std::vector<uint8_t> EncodeReply(RapiVersion version, const RapiRequest& request,
                                 const RapiReply& reply, std::vector<uint8_t> storage = {});
// body is the reply after its length word; false for a reply that is short, too long for
// what was asked, or carries lengths beyond their bounds.
bool DecodeReply(RapiVersion version, const RapiRequest& request, const uint8_t* body,
                 std::size_t size, RapiReply& reply);

} // namespace tervane::rapi
