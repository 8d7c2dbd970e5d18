#include "devsim/wire_device.h"

#include "devsim/device_store.h"
#include "devsim/rapi_server.h"
#include "wire/control_protocol.h"
#include "wire/wire_buffer.h"

#include <chrono>

namespace tervane::devsim {

namespace {

constexpr int kTimeoutMs = 5000;
// The info block announces this key, and the same key decodes the password that comes back. It has
// to differ from 0, the value sent when there is no password.
constexpr uint32_t kPasswordKey = 0x5A;

} // namespace

WireDevice::WireDevice(DeviceStore& store, SimulatorSettings settings, WireDeviceOptions options,
                       std::ostream& log)
    : m_store(store), m_settings(std::move(settings)), m_options(std::move(options)), m_log(log)
{
    m_simulator.CeRapiInit(m_settings);
}

WireDevice::~WireDevice()
{
    // Session threads use m_simulator, so they must be joined before CeRapiUninit.
    Detach();
    m_simulator.CeRapiUninit();
}

bool WireDevice::Plugged() const
{
    ConnectionState state;
    return m_store.ReadState(state) && state.Connected && state.Device.Name == m_options.Name;
}

bool WireDevice::Attach()
{
    // Stays local until the handshake is through, so a failure on the way leaves m_control invalid
    // and Run attaches anew.
    rapi::UniqueFd link = rapi::ConnectTcp(m_options.LinkHost, m_options.LinkPort, kTimeoutMs);
    if (!link.Valid())
        return false;
    const int fd = link.Get();
    uint32_t word = 0;
    if (rapi::WriteU32s(fd, {rapi::control::kDeviceHello}, kTimeoutMs) != rapi::IoResult::Ok ||
        rapi::ReadU32(fd, word, kTimeoutMs) != rapi::IoResult::Ok ||
        word != rapi::control::kPcHello ||
        rapi::WriteU32s(fd, {rapi::control::kDeviceReady}, kTimeoutMs) != rapi::IoResult::Ok)
        return false;
    for (uint32_t expected : rapi::control::kPcAskInfo)
        if (rapi::ReadU32(fd, word, kTimeoutMs) != rapi::IoResult::Ok || word != expected)
            return false;

    ConnectionState state;
    m_store.ReadState(state);
    rapi::DeviceInfo info;
    rapi::Utf8ToUtf16(state.Device.IdentName.substr(0, rapi::control::kMaxDeviceNameUnits),
                      info.Name);
    const bool v1 = m_options.Version == rapi::RapiVersion::V1;
    info.OsMajor = v1 ? 4 : 5;
    info.OsMinor = v1 ? 20 : 2;
    info.Platform = "PocketPC";
    info.Model = "Tervane simulated device";
    info.PasswordKey = m_options.Faults.Password.empty() ? 0 : kPasswordKey;
    const std::vector<uint8_t> block = rapi::EncodeInfoBlock(info);
    if (rapi::WriteU32s(fd, {rapi::control::kDeviceInfo, static_cast<uint32_t>(block.size())},
                        kTimeoutMs) != rapi::IoResult::Ok ||
        rapi::WriteFull(fd, block.data(), block.size(), kTimeoutMs) != rapi::IoResult::Ok)
        return false;

    if (!m_options.Faults.Password.empty()) {
        // The PC sends the password; nothing else happens until it is right.
        uint8_t head[2];
        if (rapi::ReadFull(fd, head, 2, 60000) != rapi::IoResult::Ok)
            return false;
        // The length is little-endian: the bytes 0C 00 announce 12 bytes of payload.
        const std::size_t size = head[0] | head[1] << 8;
        std::vector<uint8_t> payload(size);
        std::u16string given, wanted;
        rapi::Utf8ToUtf16(m_options.Faults.Password, wanted);
        // The order matters: a size above 256 is refused before the payload is read, and nothing
        // is decoded unless it came in full.
        const bool ok =
            size <= 256 &&
            rapi::ReadFull(fd, payload.data(), size, kTimeoutMs) == rapi::IoResult::Ok &&
            rapi::DecodePassword(payload.data(), size, kPasswordKey, given) && given == wanted;
        const uint8_t answer[2] = {static_cast<uint8_t>(ok ? 1 : 0), 0};
        rapi::WriteFull(fd, answer, 2, kTimeoutMs);
        if (!ok) {
            m_log << "The PC gave a wrong password.\n";
            return false;
        }
    }
    m_control = std::move(link);
    // Detach leaves the flag set; without this reset the next link's sessions would start with the
    // stop already raised.
    m_stopSessions = false;
    m_log << "Linked to " << m_options.LinkHost << ':' << m_options.LinkPort << ".\n" << std::flush;
    return true;
}

void WireDevice::Detach()
{
    if (!m_control.Valid() && m_sessions.empty())
        return;
    m_control.Reset();
    // Raised before the joins, which would otherwise wait for sessions that nobody has told to
    // stop.
    m_stopSessions = true;
    for (auto& session : m_sessions)
        session->Thread.join();
    m_sessions.clear();
}

bool WireDevice::ServeControl()
{
    uint32_t word = 0;
    // The short wait hands control back to Run, which then looks at stop and the plug again.
    // Silence does not count as a lost link.
    const rapi::IoResult got = rapi::ReadU32(m_control.Get(), word, 200);
    if (got == rapi::IoResult::TimedOut)
        return true;
    if (got != rapi::IoResult::Ok)
        return false;
    if (word == rapi::control::kPing) {
        // Swallows the ping but keeps the link up, so the manager sees only a missing answer.
        if (m_options.Faults.MissKeepAlives)
            return true;
        return rapi::WriteU32s(m_control.Get(), {rapi::control::kPong}, kTimeoutMs) ==
               rapi::IoResult::Ok;
    }
    if (word == rapi::control::kPcSession) {
        uint32_t four = 0, id = 0;
        if (rapi::ReadU32(m_control.Get(), four, kTimeoutMs) != rapi::IoResult::Ok || four != 4 ||
            rapi::ReadU32(m_control.Get(), id, kTimeoutMs) != rapi::IoResult::Ok)
            return false;
        StartSession(id);
        return true;
    }
    return false;
}

void WireDevice::StartSession(uint32_t id)
{
    // Finished sessions are reaped here, so that a long run does not pile up threads.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // Setting Done is the last thing the thread's function does, so this join hardly waits.
        if ((*it)->Done) {
            (*it)->Thread.join();
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    auto session = std::make_unique<Session>();
    // Refers to the heap object, not to the local pointer, which is moved into m_sessions below.
    // It stays valid for the thread because a session is erased only after its join.
    Session& self = *session;
    session->Thread = std::thread([this, id, &self] {
        // Connecting on this thread keeps a slow connect from holding up the control link. The id
        // goes out first, to tell the manager which request this connection belongs to.
        rapi::UniqueFd fd = rapi::ConnectTcp(m_options.LinkHost, m_options.LinkPort, kTimeoutMs);
        if (fd.Valid() && rapi::WriteU32s(fd.Get(), {id}, kTimeoutMs) == rapi::IoResult::Ok) {
            RapiServer server(m_simulator, m_options.Faults, m_requests, m_options.Version);
            server.Serve(fd.Get(), m_stopSessions);
        }
        self.Done = true;
    });
    m_sessions.push_back(std::move(session));
}

void WireDevice::Run(const std::atomic<bool>& stop)
{
    while (!stop) {
        if (!Plugged()) {
            Detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!m_control.Valid()) {
            if (!Attach())
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        if (!ServeControl()) {
            m_log << "The link closed.\n" << std::flush;
            Detach();
        }
    }
    Detach();
}

} // namespace tervane::devsim
