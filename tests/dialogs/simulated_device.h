// A simulated device for the browser tests: its file system is a temporary folder, it is
// created and plugged in through the simulator's command line, and the binding loads the
// simulator library. Everything lives in the test's temporary folder.
#pragma once

#include "quiet_device.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace tervane::dialogs::test {

// Runs the simulator tool as child processes to make and connect a device, then opens a session
// through the library inside the test process. The constructor keeps a fixed order: check the
// binaries, make the folders, set the environment, create and connect the device, load the
// library. A failed step leaves early with m_ready false, so a test must check Ready() before it
// calls Rapi(), which dereferences m_device.
class SimulatedDevice
{
public:
    SimulatedDevice()
    {
        const QString binDir = qEnvironmentVariable("TERVANE_BIN_DIR");
        m_cli = binDir + QStringLiteral("/tervane-devsim");
        const QString library = binDir + QStringLiteral("/libtervane-devsim.so");
        if (binDir.isEmpty() || !QFile::exists(m_cli) || !QFile::exists(library) ||
            !m_dir.isValid())
            return;
        QDir(m_dir.path()).mkpath(QStringLiteral("root"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QDir(m_dir.path()).mkpath(QStringLiteral("registry"));
        // A child process inherits the environment, so both variables must be set before the first
        // Devsim() call.
        qputenv("TERVANE_DEVSIM_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("TERVANE_REGISTRY_DIR", m_dir.filePath(QStringLiteral("registry")).toUtf8());
        if (Devsim({QStringLiteral("create"), QStringLiteral("pda"), QStringLiteral("--root"),
                    Root()}) != 0 ||
            !Connect())
            return;
        m_device = std::make_unique<QuietDevice>(library.toStdString());
        m_ready = m_device->rapi.RapiInit();
    }

    ~SimulatedDevice()
    {
        // m_device is null when setup ended early. Members are destroyed in reverse order, so the
        // library object goes before the temporary folder does.
        if (m_device)
            m_device->rapi.RapiUninit();
    }

    bool Ready() const { return m_ready; }
    device::TRapiFunc& Rapi() { return m_device->rapi; }
    QString Root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString Host(const QString& relative) const { return Root() + u'/' + relative; }
    bool MakeFolder(const QString& relative) const { return QDir(Root()).mkpath(relative); }
    bool Connect() { return Devsim({QStringLiteral("connect"), QStringLiteral("pda")}) == 0; }
    bool Disconnect() { return Devsim({QStringLiteral("disconnect")}) == 0; }

private:
    // Returns the tool's exit code, or -1 if it did not start, crashed or ran longer than 30
    // seconds, so comparing with 0 covers those failures too.
    int Devsim(const QStringList& arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(m_cli, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QTemporaryDir m_dir;
    QString m_cli;
    std::unique_ptr<QuietDevice> m_device;
    bool m_ready = false;
};

} // namespace tervane::dialogs::test
