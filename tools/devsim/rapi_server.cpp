/*
 * Answers remote-API requests by running them on the simulator. Serve reads a length and a body,
 * decodes them and passes the request to Execute, which calls Perform and adds an error code to a
 * failed result; SendReply then encodes the reply, applies a wire fault if one is due and writes
 * it. The peer sees small numeric ids, which two maps turn back into the simulator's handles and
 * keys. Perform clears the last error before the call, so the error read afterwards belongs to
 * this request.
 */
#include "devsim/rapi_server.h"

#include "devsim/device_errors.h"
#include "devsim/device_simulator.h"
#include "wire/socket_io.h"
#include "wire/wire_buffer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tervane::devsim {

using rapi::RapiCall;
using rapi::RapiReply;
using rapi::RapiRequest;

namespace {

// Doubles as the id sent for a handle that could not be opened and as the failure value of size
// and attribute queries.
constexpr uint32_t kInvalid = 0xFFFFFFFF;
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorCallNotImplemented = 120;
constexpr uint32_t kNotImplemented = 0x80004001;
constexpr int kIoTimeoutMs = 30000;

// A find-all reply whose one entry claims a name of 261 units, one more than a record holds.
std::vector<uint8_t> LongNameFindAll(rapi::RapiVersion version, uint32_t flags)
{
    const bool v1 = version == rapi::RapiVersion::V1;
    constexpr uint32_t kUnits = ce::MAX_PATH + 1;
    rapi::WireWriter body;
    if (v1) {
        body.U32(0);
    } else {
        body.U32(0);
        body.U32(0);
    }
    body.U32(1);
    // Version 1 gives the name length in units, 261 here, and the other form in bytes, 522.
    body.U32(v1 ? kUnits : kUnits * 2);
    // Counts the zero words for the optional fields the flags ask for, with two words per time.
    // Creation time plus low size, for example, makes three words. A wrong count would shift the
    // name away from where the reader expects it.
    const int words =
        ((flags & ce::FAF_ATTRIBUTES) ? 1 : 0) + ((flags & ce::FAF_CREATION_TIME) ? 2 : 0) +
        ((flags & ce::FAF_LASTACCESS_TIME) ? 2 : 0) + ((flags & ce::FAF_LASTWRITE_TIME) ? 2 : 0) +
        ((flags & ce::FAF_SIZE_HIGH) ? 1 : 0) + ((flags & ce::FAF_SIZE_LOW) ? 1 : 0) +
        ((flags & ce::FAF_OID) ? 1 : 0);
    for (int i = 0; i < words; ++i)
        body.U32(0);
    // 260 letters and the terminating zero below make up the 261 units claimed above.
    body.Units(std::u16string(kUnits - 1, u'x'));
    body.U16(0);
    rapi::WireWriter frame;
    frame.U32(static_cast<uint32_t>(body.Size()));
    frame.Bytes(body.Data().data(), body.Size());
    return frame.Take();
}

// Root keys travel as their own values. Ids handed out by the server count up from 0x100, far
// below this range, so the two are told apart by value alone.
bool IsRootKey(uint32_t key)
{
    return key >= ce::HKEY_CLASSES_ROOT && key <= 0x80000003;
}

} // namespace

// Accepts a fault name alone, with a request number or with a call name. "slow-reply@3" sets
// AtRequest to 3, "error-reply@CeReadFile" sets AtCall, and plain "slow-reply" leaves both unset,
// which SendReply takes as a match for every request. Reply is already set when a bad number makes
// this return false, so the result is to be used only on true.
bool ParseWireFault(const std::string& text, WireFaults& faults)
{
    static const std::pair<const char*, WireFault> kNames[] = {
        {"short-length", WireFault::ShortLength},  {"oversized-length", WireFault::OversizedLength},
        {"big-find-data", WireFault::BigFindData}, {"long-name", WireFault::LongName},
        {"error-reply", WireFault::ErrorReply},    {"close-mid-reply", WireFault::CloseMidReply},
        {"slow-reply", WireFault::SlowReply},
    };
    const auto at = text.find('@');
    const std::string name = text.substr(0, at);
    for (const auto& [known, fault] : kNames) {
        if (name != known)
            continue;
        faults.Reply = fault;
        faults.AtRequest = 0;
        faults.AtCall.clear();
        if (at != std::string::npos && text.compare(at + 1, 2, "Ce") == 0) {
            faults.AtCall = text.substr(at + 1);
        } else if (at != std::string::npos) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(text.c_str() + at + 1, &end, 10);
            // Zero is refused because AtRequest uses it to mean no particular request. Text after
            // the digits is refused too, and so is an empty number, which strtoul reads as 0.
            if (*end != '\0' || n == 0 || n > 0xFFFFFFFFul)
                return false;
            faults.AtRequest = static_cast<uint32_t>(n);
        }
        return true;
    }
    return false;
}

// The faults are copied, but the counter is shared by reference, so request numbers run on across
// servers that are given the same counter. The simulator and the counter must outlive this object;
// the destructor still calls the simulator.
RapiServer::RapiServer(DeviceSimulator& simulator, const WireFaults& faults,
                       std::atomic<uint32_t>& requestCounter, rapi::RapiVersion version)
    : m_simulator(simulator), m_faults(faults), m_requestCounter(requestCounter), m_version(version)
{
}

RapiServer::~RapiServer()
{
    for (const auto& [id, handle] : m_handles) {
        // Find handles and file handles close through different calls; one of them fails.
        if (!m_simulator.CeFindClose(handle))
            m_simulator.CeCloseHandle(handle);
    }
    for (const auto& [id, key] : m_keys)
        m_simulator.CeRegCloseKey(key);
}

// Takes ids from the counter that RememberKey also uses, so a file id and a key id do not coincide
// within a session. A failed open uses up no id.
uint32_t RapiServer::Remember(void* handle)
{
    if (handle == ce::INVALID_HANDLE_VALUE)
        return kInvalid;
    const uint32_t id = m_nextId++;
    m_handles[id] = handle;
    return id;
}

// An unknown id becomes INVALID_HANDLE_VALUE, so the simulator is still called and its answer
// decides the reply.
void* RapiServer::Lookup(uint32_t id) const
{
    const auto it = m_handles.find(id);
    return it == m_handles.end() ? ce::INVALID_HANDLE_VALUE : it->second;
}

void RapiServer::Forget(uint32_t id)
{
    m_handles.erase(id);
}

uint32_t RapiServer::RememberKey(uintptr_t key)
{
    const uint32_t id = m_nextId++;
    m_keys[id] = key;
    return id;
}

// A root key passes through unchanged, and an id not in the map becomes 0.
uintptr_t RapiServer::LookupKey(uint32_t id) const
{
    if (IsRootKey(id))
        return id;
    const auto it = m_keys.find(id);
    return it == m_keys.end() ? 0 : it->second;
}

namespace {

// Whether the simulator refused the call; its last error then goes with the reply.
bool CallFailed(const RapiRequest& r, const RapiReply& reply)
{
    switch (r.Call) {
    case RapiCall::FindFirst:
    case RapiCall::CreateFile:
    case RapiCall::GetAttributes:
        return reply.Value == kInvalid;
    case RapiCall::GetFileSize:
        // 0xFFFFFFFF can also be the low word of a real size, such as 0x1FFFFFFFF bytes, so the
        // last error decides. This works because Perform set it to 0 before the call.
        return reply.Value == kInvalid && devsim::DeviceSimulator::CeGetLastError() != 0;
    case RapiCall::GetVersion:
    case RapiCall::FindAll:
        return false; // their replies carry no error of their own
    // Registry calls return an error code, so zero means success here, the opposite of the default
    // case below.
    case RapiCall::RegOpenKey:
    case RapiCall::RegCreateKey:
    case RapiCall::RegQueryValue:
    case RapiCall::RegCloseKey:
        return reply.Value != ce::ERROR_SUCCESS;
    default:
        return reply.Value == 0;
    }
}

} // namespace

RapiReply RapiServer::Execute(const RapiRequest& r)
{
    RapiReply reply = Perform(r);
    if (CallFailed(r, reply)) {
        // Every failed call says why, as a device does; registry calls answer with the error.
        const bool registry = r.Call == RapiCall::RegOpenKey || r.Call == RapiCall::RegCreateKey ||
                              r.Call == RapiCall::RegQueryValue || r.Call == RapiCall::RegCloseKey;
        reply.LastError = registry ? reply.Value : devsim::DeviceSimulator::CeGetLastError();
        // Fills in a general error so that a failed reply never carries 0, which would read as
        // success.
        if (reply.LastError == 0)
            reply.LastError = kErrorGenFailure;
        if (r.Call == RapiCall::FindFirst || r.Call == RapiCall::FindNext)
            reply.Found.clear(); // a failed find's record is empty
    }
    return reply;
}

RapiReply RapiServer::Perform(const RapiRequest& r)
{
    // Drops an error left by an earlier request, which CallFailed could otherwise take for a
    // failure of this one.
    devsim::SetDeviceError(0);
    RapiReply reply;
    std::u16string path = r.Path;
    std::u16string path2 = r.Path2;
    const char16_t* p = path.c_str();
    auto handle = [&] { return Lookup(r.Handle); };
    switch (r.Call) {
    case RapiCall::GetVersion:
        reply.Version.dwOSVersionInfoSize = sizeof(ce::CEOSVERSIONINFO);
        reply.Value = m_simulator.CeGetVersionEx(&reply.Version);
        // Version 1 sessions report 4.20 whatever version the simulator gave.
        if (m_version == rapi::RapiVersion::V1) {
            reply.Version.dwMajorVersion = 4;
            reply.Version.dwMinorVersion = 20;
        }
        break;
    case RapiCall::FindFirst: {
        ce::CE_FIND_DATA data{};
        const ce::HANDLE found = m_simulator.CeFindFirstFile(p, &data);
        reply.Value = Remember(found);
        reply.Found = {data};
        break;
    }
    case RapiCall::FindNext: {
        ce::CE_FIND_DATA data{};
        reply.Value = m_simulator.CeFindNextFile(handle(), &data);
        reply.Found = {data};
        break;
    }
    case RapiCall::FindClose:
        reply.Value = m_simulator.CeFindClose(handle());
        Forget(r.Handle);
        break;
    case RapiCall::FindAll: {
        ce::DWORD count = 0;
        ce::CE_FIND_DATA* array = nullptr;
        const ce::BOOL listed = m_simulator.CeFindAllFiles(p, r.A, &count, &array);
        // The entries are copied before the array goes back to the simulator, and it is freed even
        // when the listing failed. The error is set here because CallFailed returns false for this
        // call, so Execute adds none.
        if (listed && array)
            reply.Found.assign(array, array + count);
        if (array)
            m_simulator.CeRapiFreeBuffer(array);
        // Version 2's reply has a last-error word: a listing that failed says why.
        reply.LastError = listed ? 0 : devsim::DeviceSimulator::CeGetLastError();
        if (!listed && reply.LastError == 0)
            reply.LastError = kErrorGenFailure;
        break;
    }
    case RapiCall::GetAttributes:
        reply.Value = m_simulator.CeGetFileAttributes(p);
        break;
    case RapiCall::SetAttributes:
        reply.Value = m_simulator.CeSetFileAttributes(p, r.A);
        break;
    case RapiCall::CreateFile:
        reply.Value = Remember(m_simulator.CeCreateFile(p, r.A, r.B, r.C));
        break;
    case RapiCall::ReadFile: {
        // The piece limit bounds the buffer whatever size the request names, so a reader may get
        // less than it asked for. The buffer is cut to the bytes read afterwards; a successful
        // read of 0 bytes gives a true value with no data.
        reply.Data.resize(r.A > rapi::kMaxPiece ? rapi::kMaxPiece : r.A);
        ce::DWORD read = 0;
        reply.Value = m_simulator.CeReadFile(handle(), reply.Data.data(),
                                             static_cast<ce::DWORD>(reply.Data.size()), &read);
        reply.Data.resize(reply.Value ? read : 0);
        break;
    }
    case RapiCall::WriteFile: {
        ce::DWORD written = 0;
        reply.Value = m_simulator.CeWriteFile(handle(), r.Data.data(),
                                              static_cast<ce::DWORD>(r.Data.size()), &written);
        reply.Extra = written;
        break;
    }
    case RapiCall::CloseHandle:
        reply.Value = m_simulator.CeCloseHandle(handle());
        Forget(r.Handle);
        break;
    case RapiCall::GetFileSize:
        // The high word is fetched into Extra only if the request asks for it.
        reply.Value = m_simulator.CeGetFileSize(handle(), r.A ? &reply.Extra : nullptr);
        break;
    case RapiCall::GetFileTime:
        reply.Value =
            m_simulator.CeGetFileTime(handle(), &reply.Times[0], &reply.Times[1], &reply.Times[2]);
        break;
    case RapiCall::SetFileTime: {
        const ce::FILETIME* times[3] = {};
        // A time missing from the request becomes a null pointer. The others point into the
        // request, which outlives the call.
        for (int i = 0; i < 3; ++i)
            times[i] = r.Times[i] ? &*r.Times[i] : nullptr;
        reply.Value = m_simulator.CeSetFileTime(handle(), times[0], times[1], times[2]);
        break;
    }
    case RapiCall::CreateDirectory:
        reply.Value = m_simulator.CeCreateDirectory(p);
        break;
    case RapiCall::RemoveDirectory:
        reply.Value = m_simulator.CeRemoveDirectory(p);
        break;
    case RapiCall::DeleteFile:
        reply.Value = m_simulator.CeDeleteFile(p);
        break;
    case RapiCall::MoveFile:
        reply.Value = m_simulator.CeMoveFile(p, path2.c_str());
        break;
    case RapiCall::RegOpenKey:
    case RapiCall::RegCreateKey: {
        ce::HKEY key = 0;
        ce::DWORD disposition = 0;
        const uintptr_t parent = LookupKey(r.Handle);
        const ce::LONG result = r.Call == RapiCall::RegOpenKey
                                    ? m_simulator.CeRegOpenKeyEx(parent, p, &key)
                                    : m_simulator.CeRegCreateKeyEx(parent, p, &key, &disposition);
        reply.Value = static_cast<uint32_t>(result);
        // Only an opened key gets an id; after a failure both extra words keep their defaults.
        if (result == ce::ERROR_SUCCESS) {
            reply.Extra = RememberKey(key);
            reply.Extra2 = disposition;
        }
        break;
    }
    case RapiCall::RegQueryValue: {
        ce::DWORD type = 0;
        // Goes in as the buffer's capacity and comes back as the value's size. With 100 bytes
        // asked for and a value of 8, the data is trimmed from 100 to 8 below. After a failure the
        // data is emptied, but Extra2 still carries the size the call left.
        ce::DWORD size = r.A > rapi::kMaxPiece ? rapi::kMaxPiece : r.A;
        reply.Data.resize(size);
        const ce::LONG result =
            m_simulator.CeRegQueryValueEx(LookupKey(r.Handle), p, &type, reply.Data.data(), &size);
        reply.Value = static_cast<uint32_t>(result);
        reply.Extra = type;
        reply.Extra2 = size;
        reply.Data.resize(result == ce::ERROR_SUCCESS && size < reply.Data.size()
                              ? size
                              : (result == ce::ERROR_SUCCESS ? reply.Data.size() : 0));
        break;
    }
    case RapiCall::RegCloseKey: {
        const uintptr_t key = LookupKey(r.Handle);
        reply.Value = static_cast<uint32_t>(m_simulator.CeRegCloseKey(key));
        // Root keys are not in the map, so closing one erases nothing.
        m_keys.erase(r.Handle);
        break;
    }
    }
    return reply;
}

// Takes the reply by value because a fault may replace it. The request has already been carried
// out by now, so a fault changes what the peer sees and not what happened on the device: a file
// created under error-reply still exists, and its handle stays in the map until it is closed or
// the session ends.
bool RapiServer::SendReply(int fd, const RapiRequest& request, RapiReply reply)
{
    // Counts decoded requests only; Serve answers the undecodable ones itself, without a number or
    // a fault.
    const uint32_t number = ++m_requestCounter;
    // Both selectors have to match, and an unset one matches anything.
    const bool faulty =
        m_faults.Reply != WireFault::None &&
        (m_faults.AtRequest == 0 || m_faults.AtRequest == number) &&
        (m_faults.AtCall.empty() || m_faults.AtCall == rapi::CallName(request.Call));
    const WireFault fault = faulty ? m_faults.Reply : WireFault::None;
    if (fault == WireFault::ErrorReply) {
        if (m_version == rapi::RapiVersion::V1) {
            reply = {};
            reply.Failed = true;
            reply.HResult = kNotImplemented;
        } else {
            reply = {};
            reply.LastError = kErrorNotSupported;
            // The failure value depends on the call: all ones where a handle or attributes are
            // expected, otherwise 0, with registry queries, opens and creates given the error code
            // below.
            reply.Value = request.Call == RapiCall::GetAttributes ||
                                  request.Call == RapiCall::CreateFile ||
                                  request.Call == RapiCall::FindFirst
                              ? kInvalid
                              : 0;
            if (request.Call == RapiCall::FindFirst || request.Call == RapiCall::FindNext)
                reply.Found = {ce::CE_FIND_DATA{}};
            if (request.Call == RapiCall::RegQueryValue || request.Call == RapiCall::RegOpenKey ||
                request.Call == RapiCall::RegCreateKey)
                reply.Value = kErrorNotSupported;
        }
    }
    // Hands the old buffer to the encoder so that its memory can be reused; it is stored back
    // after the send.
    std::vector<uint8_t> frame = rapi::EncodeReply(m_version, request, reply, std::move(m_frame));
    if (fault == WireFault::LongName && request.Call == RapiCall::FindAll)
        frame = LongNameFindAll(m_version, request.A);
    if (fault == WireFault::BigFindData &&
        (request.Call == RapiCall::FindFirst || request.Call == RapiCall::FindNext)) {
        // Grow the find data's size word and the record by 4 bytes.
        const std::size_t at = frame.size() - sizeof(ce::CE_FIND_DATA) - 4;
        // The record ends the frame, with its size word just before it. Rewriting the two low
        // bytes is enough while the size fits in 16 bits: a 560-byte record would become 564, or
        // 0x0234, stored as 0x34 and 0x02.
        frame[at] = static_cast<uint8_t>(sizeof(ce::CE_FIND_DATA) + 4);
        frame[at + 1] = static_cast<uint8_t>((sizeof(ce::CE_FIND_DATA) + 4) >> 8);
        frame.insert(frame.end(), 4, 0);
        // The prefix does not count its own 4 bytes. It is updated so that the frame stays whole
        // and only the record's size is unexpected.
        const auto length = static_cast<uint32_t>(frame.size() - 4);
        std::memcpy(frame.data(), &length, 4);
    }
    if (fault == WireFault::ShortLength) {
        // Announces half the body but still sends all of it. With a 40-byte body the prefix says
        // 20, and the other 20 bytes are left where the next reply's length should be.
        const uint32_t length = static_cast<uint32_t>(frame.size() - 4) / 2;
        std::memcpy(frame.data(), &length, 4);
    }
    if (fault == WireFault::OversizedLength) {
        const uint32_t length = 0x7FFFFFF0;
        std::memcpy(frame.data(), &length, 4);
    }
    if (fault == WireFault::SlowReply)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_faults.SlowMs));
    if (fault == WireFault::CloseMidReply) {
        // The write's result does not matter, because returning false ends the session either way.
        rapi::WriteFull(fd, frame.data(), frame.size() / 2, kIoTimeoutMs);
        return false;
    }
    const bool sent =
        rapi::WriteFull(fd, frame.data(), frame.size(), kIoTimeoutMs) == rapi::IoResult::Ok;
    m_frame = std::move(frame);
    return sent;
}

void RapiServer::Serve(int fd, const std::atomic<bool>& stop)
{
    std::vector<uint8_t> body;
    RapiRequest request;
    while (!stop) {
        uint32_t length = 0;
        // The short wait lets an idle session notice stop about four times a second; a timeout
        // here just starts another round.
        const rapi::IoResult got = rapi::ReadU32(fd, length, 250);
        if (got == rapi::IoResult::TimedOut)
            continue;
        // The length is checked before the resize, so an oversized one ends the session without a
        // large allocation.
        if (got != rapi::IoResult::Ok || length > rapi::kMaxRequestBytes)
            return;
        body.resize(length);
        // Once a length has arrived, a timeout ends the session, since the position in the stream
        // would no longer be known.
        if (rapi::ReadFull(fd, body.data(), length, kIoTimeoutMs) != rapi::IoResult::Ok)
            return;
        if (!rapi::DecodeRequest(m_version, body.data(), body.size(), request)) {
            // A request that does not decode (an unknown call, or a known one in another form)
            // still gets an answer, so that the PC can probe the version, and the answer reads
            // as a failure whatever the call returns: version 1 refuses the call as a whole;
            // version 2, which has no such head, sends the last error alone, so that the
            // return value a reader looks for is missing.
            rapi::WireWriter reply;
            if (m_version == rapi::RapiVersion::V1) {
                reply.U32(1);
                reply.U32(kNotImplemented);
            } else {
                reply.U32(kErrorCallNotImplemented);
            }
            rapi::WireWriter frame;
            frame.U32(static_cast<uint32_t>(reply.Size()));
            frame.Bytes(reply.Data().data(), reply.Size());
            if (rapi::WriteFull(fd, frame.Data().data(), frame.Size(), kIoTimeoutMs) !=
                rapi::IoResult::Ok)
                return;
            continue;
        }
        if (!SendReply(fd, request, Execute(request)))
            return;
    }
}

} // namespace tervane::devsim
