// The version window (TAboutBox, Help > Version Info): the program's version, the device
// library's version and, while a device is connected, its operating system version, type and
// maker information.
#pragma once

#include <QDialog>

#include <string>

class QLabel;

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::system {
class Registry;
}

namespace tervane::app {

inline constexpr int kDeviceVersionTries = 5;

// "1.2.0" gives "1.2.0.0": four numbers, as a file version has them.
QString FourPartVersion(const QString& version);
// The version a shared library's file name carries ("libx.so.1.4" gives "1.4"), after links.
QString LibraryFileVersion(const std::string& libraryPath);

struct VersionSources
{
    QString ProgramVersion; // empty: "(unknown)"
    QString ProgramFile;    // for the date and time shown as the comment
    std::string RapiLibraryPath;
    device::TRapiFunc* Rapi = nullptr;
    common::Sleeper* Sleeper = nullptr;
    const system::Registry* Registry = nullptr;
};

class TAboutBox final : public QDialog
{
    Q_OBJECT

public:
    TAboutBox(VersionSources sources, QWidget* owner);

    // Reads everything again; called each time the window is shown.
    void Refresh();

    QString VersionText() const;
    QString RapiText() const;
    QString DeviceVersionText() const;
    QString DeviceTypeText() const;
    QString OemText() const;
    QString CommentText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadDevice();

    VersionSources m_sources;
    QLabel* m_version;
    QLabel* m_rapi;
    QLabel* m_deviceVersion;
    QLabel* m_deviceType;
    QLabel* m_oem;
    QLabel* m_comment;
};

} // namespace tervane::app
