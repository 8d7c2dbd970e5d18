#include "wire/rapi_session.h"

#include <vector>

namespace tervane::rapi {

RapiSession::RapiSession(UniqueFd socket, uint64_t generation, int timeoutMs)
    : m_socket(std::move(socket)), m_generation(generation), m_timeoutMs(timeoutMs)
{
}

void RapiSession::Close()
{
    std::lock_guard lock(m_mutex);
    m_broken = true;
    m_socket.Reset();
}

RapiSession::Outcome RapiSession::Exchange(RapiVersion version, const RapiRequest& request,
                                           RapiReply& reply)
{
    if (m_broken || !m_socket.Valid())
        return Outcome::StreamFailed;
    m_frame = EncodeRequest(version, request, std::move(m_frame));
    if (m_frame.empty())
        return Outcome::NotSent;
    uint32_t length = 0;
    if (WriteFull(m_socket.Get(), m_frame.data(), m_frame.size(), m_timeoutMs) != IoResult::Ok ||
        ReadU32(m_socket.Get(), length, m_timeoutMs) != IoResult::Ok ||
        length > MaxReplyBytes(request.Call))
        return Outcome::StreamFailed;
    m_body.resize(length);
    if (ReadFull(m_socket.Get(), m_body.data(), length, m_timeoutMs) != IoResult::Ok)
        return Outcome::StreamFailed;
    const bool decoded = DecodeReply(version, request, m_body.data(), length, reply);
    if (m_body.capacity() > 2 * (kMaxPiece + 4096))
        std::vector<uint8_t>().swap(m_body); // a large listing's buffer is not kept
    return decoded ? Outcome::Decoded : Outcome::Undecodable;
}

bool RapiSession::Probe()
{
    std::lock_guard lock(m_mutex);
    RapiRequest request;
    request.Call = RapiCall::GetVersion;
    for (RapiVersion version : {RapiVersion::V2, RapiVersion::V1}) {
        RapiReply reply;
        const Outcome outcome = Exchange(version, request, reply);
        if (outcome == Outcome::StreamFailed)
            break;
        if (outcome == Outcome::Decoded && !reply.Failed && reply.Value != 0) {
            m_version = version;
            m_deviceVersion = reply.Version;
            return true;
        }
    }
    m_broken = true;
    m_socket.Reset();
    return false;
}

bool RapiSession::Call(const RapiRequest& request, RapiReply& reply)
{
    std::lock_guard lock(m_mutex);
    const Outcome outcome = Exchange(m_version, request, reply);
    if (outcome == Outcome::Decoded)
        return true;
    if (outcome != Outcome::NotSent) {
        // The stream may be out of step; nothing more can be read from it safely.
        m_broken = true;
        m_socket.Reset();
    }
    return false;
}

} // namespace tervane::rapi
