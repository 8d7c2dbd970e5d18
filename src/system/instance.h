// The single running instance and the messages other processes hand it. One lock per user
// (named from "TervaneMutex" and the user id) decides which process is the running instance;
// that process listens on a local socket of the same name, where a message is its number and a
// wParam, delivered on the thread running the Qt event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tervane::common {
class Sleeper;
}

namespace tervane::system {

inline constexpr int kMsgEndRequest = 1124;         // wParam 0: finish the run, save, close
inline constexpr int kMsgRegistrationResult = 1125; // wParam 1 success, 0 failure
inline constexpr int kMsgReload = 1126;             // reload the current device's job list

// "<runtime folder>/TervaneMutex-<uid>": the runtime folder is XDG_RUNTIME_DIR when set, else
// "tervane-<uid>" in the temporary folder (made here, mode 0700). The lock file is this path
// plus ".lock"; the socket is the path itself. Outside XDG_RUNTIME_DIR both are used only in a
// folder owned by this user that no one else may open (not a symbolic link).
std::string DefaultInstancePath();

enum class InstanceResult
{
    Acquired,       // this process is the running instance
    AlreadyRunning, // another process holds the lock
    Failed,         // the lock file could not be created
};

// Called for every message; the sender waits until it returns.
using InstanceMessageHandler = std::function<void(int msg, int wParam)>;

class SingleInstance final
{
public:
    explicit SingleInstance(std::string path);
    ~SingleInstance(); // releases the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock and starts listening. Call it on the thread whose Qt event loop is to
    // deliver the messages, after the QCoreApplication exists. Acquired also when listening
    // failed (the instance then runs, deaf); ListenError tells.
    InstanceResult Acquire();
    bool IsHeld() const;
    bool IsListening() const;
    std::string ListenError() const;
    // Stops listening and lets the lock go, so that a relaunched process can take it.
    void Release();

    void SetMessageHandler(InstanceMessageHandler handler);

    const std::string& Path() const { return m_path; }

private:
    struct Impl;
    std::string m_path;
    std::unique_ptr<Impl> m_impl;
};

// Hands one message to the running instance and waits until its handler has run. False when
// no instance listens or it does not answer within timeoutMs. Needs no event loop.
bool SendInstanceMessage(const std::string& path, int msg, int wParam, int timeoutMs = 5000);

// The "end" role: up to 10 tries, 500 ms apart through the sleeper, to deliver 1124.
bool SendEndRequest(const std::string& path, common::Sleeper& sleeper);

// The "reg" role: 1125 with wParam 1 when the registration succeeded, else 0.
bool SendRegistrationResult(const std::string& path, bool succeeded);

} // namespace tervane::system
