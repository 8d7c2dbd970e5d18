// Remote-API replies from any bytes, as a broken or hostile device could send them: the first
// bytes choose the version and the call the reply answers, the rest is the reply. Decoding
// never reads past the input, and a reply that decodes keeps every bound: no name without its
// end, no read longer than asked, no value longer than its buffer. What decodes encodes again.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "wire/rapi_protocol.h"

#include <cstring>
#include <vector>

namespace tervane::fuzz {

namespace {

bool NameEnds(const ce::CE_FIND_DATA& data)
{
    for (char16_t unit : data.cFileName)
        if (unit == u'\0')
            return true;
    return false;
}

} // namespace

int RapiReplyDecoder(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    using rapi::RapiCall;
    rapi::RapiRequest request;
    const auto version = (data[0] & 1) ? rapi::RapiVersion::V1 : rapi::RapiVersion::V2;
    request.Call = static_cast<RapiCall>(data[1] % rapi::kCallCount);
    request.A = static_cast<uint32_t>(data[2]) << 8 | data[3]; // flags, counts, buffer sizes
    if (request.Call == RapiCall::WriteFile)
        request.Data.resize(request.A);
    // A copy of exactly the input, so that the sanitizer sees any read past it.
    std::vector<uint8_t> body(data + 4, data + size);
    rapi::RapiReply reply;
    if (!rapi::DecodeReply(version, request, body.data(), body.size(), reply))
        return 0;
    for (const auto& found : reply.Found)
        Require(NameEnds(found), "every decoded name ends inside its record");
    if (request.Call == RapiCall::ReadFile)
        Require(reply.Data.size() <= request.A && reply.Data.size() <= rapi::kMaxPiece,
                "a read brings no more than was asked");
    if (request.Call == RapiCall::RegQueryValue)
        Require(reply.Data.size() <= request.A, "a value fits the buffer it was asked into");
    if (request.Call == RapiCall::WriteFile)
        Require(reply.Extra <= request.Data.size(), "no more written than sent");
    if (request.Call == RapiCall::FindAll)
        Require(reply.Found.size() <= rapi::kMaxFindAllEntries, "find-all counts are bounded");
    const std::vector<uint8_t> again = rapi::EncodeReply(version, request, reply);
    rapi::RapiReply second;
    Require(rapi::DecodeReply(version, request, again.data() + 4, again.size() - 4, second),
            "a decoded reply encodes to one that decodes");
    Require(second.Value == reply.Value && second.LastError == reply.LastError &&
                second.Data == reply.Data && second.Found.size() == reply.Found.size(),
            "re-encoding keeps the reply");
    return 0;
}

} // namespace tervane::fuzz
