// DemoDevice: a simulated device "Pocket_PC" that lives in a temporary folder for as long as the
// object does. Its root holds a small tree of documents and a storage card; the simulator's
// state and the registry it reads are kept in the same folder, never in the user's.
#pragma once

#include "common/sleeper.h"
#include "device/rapi_func.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace tervane::screenshots {

inline constexpr const char* kDemoDeviceName = "Pocket_PC";

class StderrNotifier final : public device::RapiNotifier
{
public:
    void ShowError(const std::string& text) override;
    void ShowPlain(const std::string& text) override;
};

class DemoDevice final
{
public:
    // binDir: the folder holding tervane-devsim and the simulator library.
    // workDir: a temporary folder for the device's root and the simulator's state.
    DemoDevice(const QString& binDir, const QString& workDir);
    ~DemoDevice(); // pulls the plug

    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    // Builds the tree, creates and connects the device and starts the binding. False with a
    // line on stderr when any step fails.
    bool Start();
    device::TRapiFunc& Rapi() { return *m_rapi; }

private:
    bool MakeTree() const;
    int Devsim(const QStringList& arguments) const;

    QString m_cli;
    QString m_library;
    QString m_workDir;
    StderrNotifier m_notifier;
    common::ThreadSleeper m_sleeper;
    std::unique_ptr<device::TRapiFunc> m_rapi;
    bool m_connected = false;
    bool m_started = false;
};

} // namespace tervane::screenshots
