/*
 * Sets up a simulated device on disk, drives it through a command-line simulator and then opens it
 * through the simulator's RAPI library. Start runs in a fixed order: folders, environment
 * variables, the create and connect commands, and last the binding, which Rapi() may hand out only
 * once it exists. Two flags record how far Start got, and the destructor uses them to undo just
 * those steps in reverse.
 */
#include "screenshots/demo_device.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace tervane::screenshots {

namespace {

// Applies to each simulator command separately, not to Start as a whole.
constexpr int kCommandLimitMs = 30'000;

// Relative to the device's root; folders end with a slash.
constexpr const char* kTree[] = {
    "My Documents/Notes/Meeting 2024-05-02.txt",
    "My Documents/Notes/Shopping.txt",
    "My Documents/Notes/Ideas.md",
    "My Documents/Notes/Archive/",
    "My Documents/Pictures/Beach.png",
    "My Documents/Pictures/Garden.png",
    "My Documents/Personal/",
    "My Documents/Templates/",
    "Program Files/",
    "Storage Card/Backup/",
    "Storage Card/Music/",
    "Temp/",
    "Windows/",
};

// Must match the folder name used in kTree, or the card's Backup and Music folders would lie
// outside the storage card.
constexpr const char* kStorageCard = "Storage Card";

} // namespace

void StderrNotifier::ShowError(const std::string& text)
{
    std::fprintf(stderr, "device error: %s\n", text.c_str());
}

void StderrNotifier::ShowPlain(const std::string& text)
{
    std::fprintf(stderr, "device: %s\n", text.c_str());
}

// Only composes paths. Whether the files exist is checked in Start.
DemoDevice::DemoDevice(const QString& binDir, const QString& workDir)
    : m_cli(binDir + QStringLiteral("/tervane-devsim")),
      m_library(binDir + QStringLiteral("/libtervane-devsim.so")),
      m_workDir(workDir)
{
}

// The binding is shut down and released before the device is disconnected, so it never outlives
// the connection. If connecting worked but the binding did not start, the disconnect still runs.
DemoDevice::~DemoDevice()
{
    if (m_started)
        m_rapi->RapiUninit();
    m_rapi.reset();
    if (m_connected)
        Devsim({QStringLiteral("disconnect")});
}

bool DemoDevice::Start()
{
    if (!QFile::exists(m_cli) || !QFile::exists(m_library)) {
        std::fprintf(stderr, "The simulated device is not built beside this program.\n");
        return false;
    }
    const QDir work(m_workDir);
    if (!MakeTree() || !work.mkpath(QStringLiteral("devsim")) ||
        !work.mkpath(QStringLiteral("registry"))) {
        std::fprintf(stderr, "Could not prepare the device's folders.\n");
        return false;
    }
    // Set before the first command because child processes inherit the environment as it is when
    // they start.
    qputenv("TERVANE_DEVSIM_HOME", work.filePath(QStringLiteral("devsim")).toUtf8());
    qputenv("TERVANE_REGISTRY_DIR", work.filePath(QStringLiteral("registry")).toUtf8());

    const QString name = QString::fromLatin1(kDemoDeviceName);
    if (Devsim({QStringLiteral("create"), name, QStringLiteral("--root"),
                work.filePath(QStringLiteral("root")), QStringLiteral("--storage-card"),
                QString::fromLatin1(kStorageCard)}) != 0) {
        std::fprintf(stderr, "Could not create the simulated device.\n");
        return false;
    }
    m_connected = Devsim({QStringLiteral("connect"), name}) == 0;
    if (!m_connected) {
        std::fprintf(stderr, "Could not connect the simulated device.\n");
        return false;
    }
    m_rapi = std::make_unique<device::TRapiFunc>(m_notifier, m_sleeper, m_library.toStdString(), 0);
    m_started = m_rapi->RapiInit();
    if (!m_started)
        std::fprintf(stderr, "Could not start the device binding.\n");
    return m_started;
}

// Stops at the first failure and leaves what was already made. "Temp/" yields just a folder, while
// "My Documents/Notes/Ideas.md" first creates "My Documents/Notes" and then the file.
bool DemoDevice::MakeTree() const
{
    const QDir root(QDir(m_workDir).filePath(QStringLiteral("root")));
    for (const char* entry : kTree) {
        const QString relative = QString::fromUtf8(entry);
        if (relative.endsWith(u'/')) {
            if (!root.mkpath(relative))
                return false;
            continue;
        }
        if (!root.mkpath(QFileInfo(relative).path()))
            return false;
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write("demo\r\n") < 0)
            return false;
    }
    return true;
}

// Returns the command's exit code, or -1 if it did not start, ran past the limit or crashed.
// Callers that compare with 0 therefore treat all of these as failure. Standard output is
// discarded, while errors appear on this program's stderr.
int DemoDevice::Devsim(const QStringList& arguments) const
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(m_cli, arguments);
    if (!process.waitForFinished(kCommandLimitMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace tervane::screenshots
