#include "wire/wire_client.h"

#include "common/private_folder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace tervane::rapi {

namespace {

constexpr ce::LONG kErrorGenFailure = 31;
constexpr ce::LONG kErrorInvalidHandle = 6;
constexpr std::size_t kMaxPathUnits = 1024;

ce::HANDLE ToHandle(uintptr_t id)
{
    return reinterpret_cast<ce::HANDLE>(id);
}

bool IsRootKey(ce::HKEY key)
{
    return key >= ce::HKEY_CLASSES_ROOT && key <= 0x80000003;
}

int TimeoutFromEnvironment()
{
    if (const char* text = std::getenv("TERVANE_RAPI_TIMEOUT_MS")) {
        const long value = std::strtol(text, nullptr, 10);
        if (value >= 10 && value <= 600000)
            return static_cast<int>(value);
    }
    return 10000;
}

} // namespace

bool ReadWide(const ce::WCHAR* text, std::size_t maxUnits, std::u16string& out)
{
    out.clear();
    if (!text)
        return false;
    for (std::size_t i = 0; i <= maxUnits; ++i) {
        if (text[i] == u'\0')
            return true;
        out.push_back(text[i]);
    }
    return false;
}

ce::HRESULT WireClient::Init()
{
    std::lock_guard lock(m_mutex);
    m_started = true;
    if (m_session)
        m_session->Close();
    m_session.reset();
    m_directory = DefaultLinkDirectory();
    m_timeoutMs = TimeoutFromEnvironment();
    m_stateInode = 0;
    return 0;
}

ce::HRESULT WireClient::Uninit()
{
    std::lock_guard lock(m_mutex);
    m_started = false;
    if (m_session)
        m_session->Close();
    m_session.reset();
    m_handles.clear();
    m_keys.clear();
    return 0;
}

bool WireClient::StateChanged()
{
    struct stat info
    {
    };
    if (::stat(LinkStatePath(m_directory).c_str(), &info) != 0) {
        const bool changed = m_stateInode != 0 || m_state.Connected;
        m_stateInode = 0;
        m_state = {};
        return changed;
    }
    if (info.st_ino == m_stateInode && info.st_mtim.tv_sec == m_stateTime.tv_sec &&
        info.st_mtim.tv_nsec == m_stateTime.tv_nsec)
        return false;
    m_stateInode = info.st_ino;
    m_stateTime = info.st_mtim;
    ReadLinkState(m_directory, m_state);
    return true;
}

ce::BOOL WireClient::ConnectionGeneration(uint64_t* generation)
{
    std::lock_guard lock(m_mutex);
    if (!m_started || generation == nullptr)
        return 0;
    StateChanged();
    if (!m_state.Connected || m_state.Locked)
        return 0;
    *generation = m_state.Generation;
    return 1;
}

std::shared_ptr<RapiSession> WireClient::OpenSession(uint64_t generation)
{
    // The socket counts only in a folder of this user and when the manager is this user's.
    if (!common::IsPrivateFolder(m_directory))
        return nullptr;
    UniqueFd broker = ConnectUnix(LinkSocketPath(m_directory), m_timeoutMs);
    uint32_t brokerUid = 0;
    if (!broker.Valid() || !PeerUid(broker.Get(), brokerUid) || brokerUid != ::getuid() ||
        WriteU32s(broker.Get(), {broker::kAskSession}, m_timeoutMs) != IoResult::Ok)
        return nullptr;
    uint8_t answer[12] = {};
    int fd = -1;
    if (ReceiveWithFd(broker.Get(), answer, sizeof answer, fd, m_timeoutMs) != IoResult::Ok)
        return nullptr;
    UniqueFd socket(fd);
    const uint32_t status =
        answer[0] | answer[1] << 8 | answer[2] << 16 | static_cast<uint32_t>(answer[3]) << 24;
    if (status != broker::kSessionOk || !socket.Valid())
        return nullptr;
    auto session = std::make_shared<RapiSession>(std::move(socket), generation, m_timeoutMs);
    if (!session->Probe())
        return nullptr;
    return session;
}

std::shared_ptr<RapiSession> WireClient::Live()
{
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return nullptr;
    StateChanged();
    if (!m_state.Connected || m_state.Locked) {
        if (m_session)
            m_session->Close();
        m_session.reset();
        return nullptr;
    }
    if (m_session && m_session->Generation() == m_state.Generation) {
        // A session that failed stays down until the program restarts the library or the
        // device connects anew: the failed call must not pass for an empty folder or a missing
        // file while later calls succeed, so the program sees the device as gone.
        return m_session->Broken() ? nullptr : m_session;
    }
    if (m_session)
        m_session->Close();
    m_session = OpenSession(m_state.Generation);
    return m_session;
}

bool WireClient::Call(const std::shared_ptr<RapiSession>& session, const RapiRequest& request,
                      RapiReply& reply)
{
    return session && session->Call(request, reply) && !reply.Failed;
}

ce::HANDLE WireClient::Keep(const std::shared_ptr<RapiSession>& session, uint32_t handle,
                            std::u16string path)
{
    if (handle == 0xFFFFFFFF)
        return ce::INVALID_HANDLE_VALUE;
    std::lock_guard lock(m_mutex);
    const uintptr_t id = m_nextHandle++;
    m_handles[id] = {session, handle, std::move(path)};
    return ToHandle(id);
}

bool WireClient::Find(ce::HANDLE handle, Remote& remote)
{
    const auto live = Live();
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_handles.end())
        return false;
    if (!live || it->second.Session != live) {
        // A handle of an earlier session: it died with it.
        m_handles.erase(it);
        return false;
    }
    remote = it->second;
    return true;
}

void WireClient::Drop(ce::HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    m_handles.erase(reinterpret_cast<uintptr_t>(handle));
}

ce::BOOL WireClient::GetVersionEx(ce::CEOSVERSIONINFO* info)
{
    // The connection test costs no round trip: a session whose probe read the version and
    // whose calls have not failed, while the manager reports the device, is there. A device
    // that vanishes makes the next call fail, which gives the session up.
    const auto session = Live();
    if (!session || !info)
        return 0;
    *info = session->DeviceVersion();
    info->dwOSVersionInfoSize = sizeof(ce::CEOSVERSIONINFO);
    return 1;
}

namespace {

// The device's last error of this thread's finds, as the device API keeps one per thread; a call
// that never got its answer leaves a link error, which no caller takes for "nothing found".
constexpr ce::DWORD kLinkError = 21; // ERROR_NOT_READY
// What a failed CeSetFileTime leaves when the device cannot take a file's time.
constexpr ce::DWORD kErrorNotSupported = 50;
thread_local ce::DWORD t_lastError = 0;

// A reply that found nothing without saying why counts as "no more files".
ce::DWORD FindError(ce::DWORD replied)
{
    return replied == 0 ? ce::ERROR_NO_MORE_FILES : replied;
}

} // namespace

ce::DWORD WireClient::LastError()
{
    return t_lastError;
}

ce::HANDLE WireClient::FindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    t_lastError = kLinkError;
    RapiRequest request;
    request.Call = RapiCall::FindFirst;
    if (!ReadWide(fileName, kMaxPathUnits, request.Path) || !findData)
        return ce::INVALID_HANDLE_VALUE;
    const auto session = Live();
    RapiReply reply;
    if (!Call(session, request, reply))
        return ce::INVALID_HANDLE_VALUE;
    if (reply.Value == 0xFFFFFFFF) {
        // The caller tells an empty folder from a failed search by the last error.
        t_lastError = FindError(reply.LastError);
        return ce::INVALID_HANDLE_VALUE;
    }
    if (reply.Found.empty())
        return ce::INVALID_HANDLE_VALUE;
    t_lastError = 0;
    *findData = reply.Found.front();
    return Keep(session, reply.Value, {});
}

ce::BOOL WireClient::FindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    t_lastError = kLinkError;
    Remote remote;
    if (!findData || !Find(find, remote))
        return 0;
    RapiRequest request;
    request.Call = RapiCall::FindNext;
    request.Handle = remote.Handle;
    RapiReply reply;
    if (!Call(remote.Session, request, reply))
        return 0;
    if (!reply.Value || reply.Found.empty()) {
        t_lastError = reply.Value ? kLinkError : FindError(reply.LastError);
        return 0;
    }
    t_lastError = 0;
    *findData = reply.Found.front();
    return 1;
}

ce::BOOL WireClient::CloseRemote(RapiCall call, ce::HANDLE handle)
{
    Remote remote;
    if (!Find(handle, remote))
        return 0;
    Drop(handle);
    RapiRequest request;
    request.Call = call;
    request.Handle = remote.Handle;
    RapiReply reply;
    return Call(remote.Session, request, reply) && reply.Value ? 1 : 0;
}

ce::BOOL WireClient::FindClose(ce::HANDLE find)
{
    return CloseRemote(RapiCall::FindClose, find);
}

ce::BOOL WireClient::FindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                                  ce::CE_FIND_DATA** findDataArray)
{
    t_lastError = kLinkError;
    RapiRequest request;
    request.Call = RapiCall::FindAll;
    request.A = flags;
    if (!ReadWide(path, kMaxPathUnits, request.Path) || !foundCount || !findDataArray)
        return 0;
    RapiReply reply;
    // A listing that reports an error is no listing: an empty one would read as "nothing
    // there" and could make a run delete the other side. The caller reads why.
    if (!Call(Live(), request, reply))
        return 0;
    if (reply.LastError != 0) {
        t_lastError = reply.LastError;
        return 0;
    }
    const std::size_t count = reply.Found.size();
    auto* array = static_cast<ce::CE_FIND_DATA*>(
        std::calloc(count == 0 ? 1 : count, sizeof(ce::CE_FIND_DATA)));
    if (!array)
        return 0;
    if (count > 0)
        std::memcpy(array, reply.Found.data(), count * sizeof(ce::CE_FIND_DATA));
    {
        std::lock_guard lock(m_mutex);
        m_buffers.insert(array);
    }
    *foundCount = static_cast<ce::DWORD>(count);
    *findDataArray = array;
    t_lastError = 0;
    return 1;
}

ce::HRESULT WireClient::FreeBuffer(void* buffer)
{
    std::lock_guard lock(m_mutex);
    if (m_buffers.erase(buffer) == 0)
        return kErrorInvalidHandle;
    std::free(buffer);
    return 0;
}

ce::DWORD WireClient::GetFileAttributes(const ce::WCHAR* fileName)
{
    RapiRequest request;
    request.Call = RapiCall::GetAttributes;
    if (!ReadWide(fileName, kMaxPathUnits, request.Path))
        return ce::INVALID_FILE_ATTRIBUTES;
    RapiReply reply;
    if (!Call(Live(), request, reply))
        return ce::INVALID_FILE_ATTRIBUTES;
    return reply.Value;
}

ce::BOOL WireClient::Simple(RapiCall call, const ce::WCHAR* path, ce::DWORD value,
                            const ce::WCHAR* path2)
{
    RapiRequest request;
    request.Call = call;
    request.A = value;
    if (!ReadWide(path, kMaxPathUnits, request.Path) ||
        (path2 && !ReadWide(path2, kMaxPathUnits, request.Path2)))
        return 0;
    RapiReply reply;
    return Call(Live(), request, reply) && reply.Value ? 1 : 0;
}

ce::BOOL WireClient::SetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    // Version 2's form of this call is not known; it fails rather than guess.
    return Simple(RapiCall::SetAttributes, fileName, attributes);
}

ce::HANDLE WireClient::CreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                                  ce::DWORD creation, ce::DWORD flags)
{
    RapiRequest request;
    request.Call = RapiCall::CreateFile;
    if (!ReadWide(fileName, kMaxPathUnits, request.Path))
        return ce::INVALID_HANDLE_VALUE;
    request.A = access;
    request.B = shareMode;
    request.C = creation;
    request.D = flags;
    const auto session = Live();
    RapiReply reply;
    if (!Call(session, request, reply))
        return ce::INVALID_HANDLE_VALUE;
    return Keep(session, reply.Value, request.Path);
}

ce::BOOL WireClient::ReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read)
{
    Remote remote;
    if (read)
        *read = 0;
    if (!Find(file, remote) || (!buffer && toRead > 0))
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    ce::DWORD total = 0;
    RapiRequest request;
    request.Call = RapiCall::ReadFile;
    request.Handle = remote.Handle;
    RapiReply reply;
    do {
        request.A = std::min<ce::DWORD>(toRead - total, kMaxPiece);
        if (!Call(remote.Session, request, reply) || !reply.Value)
            return 0;
        if (!reply.Data.empty())
            std::memcpy(out + total, reply.Data.data(), reply.Data.size());
        total += static_cast<ce::DWORD>(reply.Data.size());
        if (reply.Data.size() < request.A)
            break; // the end of the file
    } while (total < toRead);
    if (read)
        *read = total;
    return 1;
}

ce::BOOL WireClient::WriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite,
                               ce::DWORD* written)
{
    Remote remote;
    if (written)
        *written = 0;
    if (!Find(file, remote) || (!buffer && toWrite > 0))
        return 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    ce::DWORD total = 0;
    RapiRequest request;
    request.Call = RapiCall::WriteFile;
    request.Handle = remote.Handle;
    RapiReply reply;
    do {
        const ce::DWORD piece = std::min<ce::DWORD>(toWrite - total, kMaxPiece);
        request.Data.assign(in + total, in + total + piece);
        if (!Call(remote.Session, request, reply) || !reply.Value)
            return 0;
        total += reply.Extra;
        if (written)
            *written = total;
        if (reply.Extra < piece)
            return 0; // a short write is a failed write
    } while (total < toWrite);
    return 1;
}

ce::DWORD WireClient::GetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    Remote remote;
    if (!Find(file, remote))
        return 0xFFFFFFFF;
    RapiRequest request;
    request.Call = RapiCall::GetFileSize;
    request.Handle = remote.Handle;
    request.A = 1; // the high word is asked for
    RapiReply reply;
    if (!Call(remote.Session, request, reply))
        return 0xFFFFFFFF;
    if (sizeHigh)
        *sizeHigh = reply.Extra;
    return reply.Value;
}

bool WireClient::TryVersion1Times()
{
    const char* text = std::getenv("TERVANE_RAPI_V1_FILE_TIMES");
    return text && std::string(text) == "1";
}

bool WireClient::TimesOfPath(const Remote& remote, ce::FILETIME times[3])
{
    RapiRequest request;
    request.Call = RapiCall::FindFirst;
    request.Path = remote.Path;
    RapiReply reply;
    if (remote.Path.empty() || !Call(remote.Session, request, reply) || reply.Value == 0xFFFFFFFF ||
        reply.Found.empty())
        return false;
    RapiRequest close;
    close.Call = RapiCall::FindClose;
    close.Handle = reply.Value;
    RapiReply closed;
    Call(remote.Session, close, closed);
    times[0] = reply.Found.front().ftCreationTime;
    times[1] = reply.Found.front().ftLastAccessTime;
    times[2] = reply.Found.front().ftLastWriteTime;
    return true;
}

WireClient::TimeSupport WireClient::SessionTimeSupport(const std::shared_ptr<RapiSession>& session)
{
    std::lock_guard lock(m_mutex);
    if (m_timeSession.lock() != session) {
        m_timeSession = session;
        m_timeSupport = session->Version() == RapiVersion::V2 ? TimeSupport::Yes
                        : TryVersion1Times()                  ? TimeSupport::Untried
                                                              : TimeSupport::No;
    }
    return m_timeSupport;
}

void WireClient::SetTimeSupport(const std::shared_ptr<RapiSession>& session, TimeSupport support)
{
    std::lock_guard lock(m_mutex);
    if (m_timeSession.lock() == session)
        m_timeSupport = support;
}

ce::BOOL WireClient::GetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                                 ce::FILETIME* lastWrite)
{
    Remote remote;
    if (!Find(file, remote))
        return 0;
    ce::FILETIME times[3] = {};
    bool read = false;
    const TimeSupport support = SessionTimeSupport(remote.Session);
    if (support != TimeSupport::No) {
        RapiRequest request;
        request.Call = RapiCall::GetFileTime;
        request.Handle = remote.Handle;
        RapiReply reply;
        if (!Call(remote.Session, request, reply) && remote.Session->Broken())
            return 0;
        read = !reply.Failed && reply.Value;
        if (read)
            std::copy(reply.Times.begin(), reply.Times.end(), times);
        else if (remote.Session->Version() == RapiVersion::V2)
            return 0;
        else if (support == TimeSupport::Untried)
            SetTimeSupport(remote.Session, TimeSupport::No); // refused on an open file
    }
    // A version 1 device that takes no file-time call: the times come from a find of the path.
    if (!read && !TimesOfPath(remote, times))
        return 0;
    if (creation)
        *creation = times[0];
    if (lastAccess)
        *lastAccess = times[1];
    if (lastWrite)
        *lastWrite = times[2];
    return 1;
}

namespace {

bool SameTime(const ce::FILETIME& a, const ce::FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

} // namespace

ce::BOOL WireClient::SetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                                 const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    Remote remote;
    if (!Find(file, remote))
        return 0;
    const TimeSupport support = SessionTimeSupport(remote.Session);
    if (support == TimeSupport::No) {
        // This device cannot take a file's time: the caller keeps the device's own time.
        t_lastError = kErrorNotSupported;
        return 0;
    }
    RapiRequest request;
    request.Call = RapiCall::SetFileTime;
    request.Handle = remote.Handle;
    if (creation)
        request.Times[0] = *creation;
    if (lastAccess)
        request.Times[1] = *lastAccess;
    if (lastWrite)
        request.Times[2] = *lastWrite;
    RapiReply reply;
    const bool answered = Call(remote.Session, request, reply);
    if (support == TimeSupport::Yes)
        return answered && reply.Value ? 1 : 0;
    // Version 1's call is tried once per session in a form built by analogy: a refusal, or a
    // time read back that differs, means the device cannot take a file's time.
    ce::FILETIME times[3] = {};
    const bool kept = answered && !reply.Failed && reply.Value && TimesOfPath(remote, times) &&
                      (!lastWrite || SameTime(times[2], *lastWrite));
    if (remote.Session->Broken())
        return 0;
    SetTimeSupport(remote.Session, kept ? TimeSupport::Yes : TimeSupport::No);
    if (!kept)
        t_lastError = kErrorNotSupported;
    return kept ? 1 : 0;
}

ce::BOOL WireClient::CloseHandle(ce::HANDLE object)
{
    return CloseRemote(RapiCall::CloseHandle, object);
}

ce::BOOL WireClient::DeleteFile(const ce::WCHAR* fileName)
{
    return Simple(RapiCall::DeleteFile, fileName);
}

ce::BOOL WireClient::MoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    if (!newName)
        return 0;
    return Simple(RapiCall::MoveFile, existingName, 0, newName);
}

ce::BOOL WireClient::CreateDirectory(const ce::WCHAR* pathName)
{
    return Simple(RapiCall::CreateDirectory, pathName);
}

ce::BOOL WireClient::RemoveDirectory(const ce::WCHAR* pathName)
{
    return Simple(RapiCall::RemoveDirectory, pathName);
}

bool WireClient::FindKey(ce::HKEY key, Remote& remote)
{
    const auto live = Live();
    if (!live)
        return false;
    if (IsRootKey(key)) {
        remote = {live, static_cast<uint32_t>(key), {}};
        return true;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_keys.find(key);
    if (it == m_keys.end() || it->second.Session != live)
        return false;
    remote = it->second;
    return true;
}

ce::LONG WireClient::OpenKey(RapiCall call, ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result,
                             ce::DWORD* disposition)
{
    Remote parent;
    RapiRequest request;
    request.Call = call;
    if (!result || !ReadWide(subKey, kMaxPathUnits, request.Path))
        return kErrorGenFailure;
    if (!FindKey(key, parent))
        return kErrorInvalidHandle;
    request.Handle = parent.Handle;
    RapiReply reply;
    if (!Call(parent.Session, request, reply))
        return kErrorGenFailure;
    const auto status = static_cast<ce::LONG>(reply.Value);
    if (status != ce::ERROR_SUCCESS)
        return status;
    std::lock_guard lock(m_mutex);
    const uintptr_t id = m_nextHandle++;
    m_keys[id] = {parent.Session, reply.Extra, {}};
    *result = id;
    if (disposition)
        *disposition = reply.Extra2;
    return ce::ERROR_SUCCESS;
}

ce::LONG WireClient::RegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result)
{
    return OpenKey(RapiCall::RegOpenKey, key, subKey, result, nullptr);
}

ce::LONG WireClient::RegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result,
                                    ce::DWORD* disposition)
{
    return OpenKey(RapiCall::RegCreateKey, key, subKey, result, disposition);
}

ce::LONG WireClient::RegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD* type,
                                     ce::BYTE* data, ce::DWORD* dataBytes)
{
    Remote remote;
    RapiRequest request;
    request.Call = RapiCall::RegQueryValue;
    if (!ReadWide(valueName ? valueName : u"", kMaxPathUnits, request.Path) || (data && !dataBytes))
        return kErrorGenFailure;
    if (!FindKey(key, remote))
        return kErrorInvalidHandle;
    request.Handle = remote.Handle;
    request.A = std::min<ce::DWORD>(dataBytes && data ? *dataBytes : 0, kMaxPiece);
    RapiReply reply;
    if (!Call(remote.Session, request, reply))
        return kErrorGenFailure;
    const auto status = static_cast<ce::LONG>(reply.Value);
    if (status != ce::ERROR_SUCCESS)
        return status;
    if (type)
        *type = reply.Extra;
    if (data && !reply.Data.empty())
        std::memcpy(data, reply.Data.data(), reply.Data.size());
    if (dataBytes) {
        const bool fits = reply.Extra2 <= *dataBytes;
        *dataBytes = reply.Extra2;
        if (data && !fits)
            return ce::ERROR_MORE_DATA;
    }
    return ce::ERROR_SUCCESS;
}

ce::LONG WireClient::RegCloseKey(ce::HKEY key)
{
    if (IsRootKey(key))
        return ce::ERROR_SUCCESS;
    Remote remote;
    const bool live = FindKey(key, remote);
    {
        std::lock_guard lock(m_mutex);
        m_keys.erase(key);
    }
    if (!live)
        return kErrorInvalidHandle;
    RapiRequest request;
    request.Call = RapiCall::RegCloseKey;
    request.Handle = remote.Handle;
    RapiReply reply;
    if (!Call(remote.Session, request, reply))
        return kErrorGenFailure;
    return static_cast<ce::LONG>(reply.Value);
}

} // namespace tervane::rapi
