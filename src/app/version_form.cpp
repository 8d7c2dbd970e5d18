/*
 * Fills the version window from the sources it is given: program version, library file name,
 * connected device and registry. Showing the window runs Refresh, which first writes each label
 * afresh with its caption and then lets ReadDevice append what the device side yields. A value
 * that cannot be read therefore leaves a bare caption rather than an error. The pointers in
 * VersionSources are used but not deleted here, and each may be null.
 */
#include "app/version_form.h"

#include "app/message_text.h"
#include "app/tray_pictures.h"
#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "dialogs/dialog_look.h"
#include "system/registry.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cstring>

namespace tervane::app {

namespace {

constexpr const char* kDeviceServicesKey = "Software\\Microsoft\\Windows CE Services";
constexpr uint32_t kRetryPauseMs = 300;
constexpr uint32_t kRetrySleepMs = 20;
constexpr int kIconSize = 48;

QLabel* NewLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps markup characters in registry or version strings from being rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString FourPartVersion(const QString& version)
{
    QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString LibraryFileVersion(const std::string& libraryPath)
{
    // The canonical path is empty for a file that does not exist, so the pattern finds nothing and
    // the result is empty. A link libx.so that leads to libx.so.1.4 gives "1.4".
    const QString name = QFileInfo(QFileInfo(ToQ(libraryPath)).canonicalFilePath()).fileName();
    static const QRegularExpression versioned(QStringLiteral("\\.so\\.([0-9][0-9.]*)$"));
    const QRegularExpressionMatch match = versioned.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

TAboutBox::TAboutBox(VersionSources sources, QWidget* owner)
    : QDialog(owner), m_sources(std::move(sources)), m_version(NewLabel("lbVersion")),
      m_rapi(NewLabel("lbRapi")), m_deviceVersion(NewLabel("lbCeVersion")),
      m_deviceType(NewLabel("lbDeviceType")), m_oem(NewLabel("lbOemInfo")),
      m_comment(NewLabel("lbComment"))
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(tr("Version Info"));
    dialogs::KeepDialogLook(*this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel;
    icon->setPixmap(ProgramIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    auto* product = new QLabel(QStringLiteral("Tervane"));
    product->setObjectName(QStringLiteral("lbProductName"));
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    product->setFont(bold);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    for (QLabel* label : {m_version, m_rapi, m_deviceVersion, m_deviceType, m_oem, m_comment})
        texts->addWidget(label);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The labels and inner layouts were made without a parent; joining the dialog's own layout
    // makes the dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog keeps to its layout's size hint, so it follows the length of the texts and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    Refresh();
    // Centres the window over its owner: with the owner's centre at (500, 400) and a window of 300
    // x 200, whose rect centre is (149, 99), the top left corner goes to (351, 301).
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TAboutBox::Refresh()
{
    const QString version = FourPartVersion(m_sources.ProgramVersion);
    m_version->setText(tr("Version ") + (version.isEmpty() ? tr("(unknown)") : version));
    QString rapiVersion = LibraryFileVersion(m_sources.RapiLibraryPath);
    // The simulated device is built with the program and carries its version.
    if (rapiVersion.isEmpty() && QFileInfo(ToQ(m_sources.RapiLibraryPath)).absolutePath() ==
                                     QFileInfo(m_sources.ProgramFile).absolutePath())
        rapiVersion = version;
    m_rapi->setText(tr("Rapi(ActiveSync) Version : ") + rapiVersion);
    // The captions must be set again before ReadDevice, which appends to the current text; without
    // this a second Refresh would show the values twice.
    m_deviceVersion->setText(tr("WindowsCE Version : "));
    m_deviceType->setText(tr("DeviceType : "));
    m_oem->setText(tr("OEM Info : "));
    ReadDevice();
    const QFileInfo program(m_sources.ProgramFile);
    m_comment->setText(program.exists()
                           ? QLocale().toString(program.lastModified(), QLocale::ShortFormat)
                           : QString());
}

void TAboutBox::ReadDevice()
{
    device::TRapiFunc* rapi = m_sources.Rapi;
    if (rapi == nullptr || !rapi->FConnect())
        return;
    // Stops at the first answer. Each failed try is followed by a pause of 300 + 20 = 320 ms, so
    // five failures ask for 1600 ms in all; without a Sleeper the tries follow each other at once.
    for (int attempt = 0; attempt < kDeviceVersionTries; ++attempt) {
        ce::CEOSVERSIONINFO info;
        // Cleared for each try, so nothing a failed call left behind carries over; the size field
        // is then set for the callee.
        std::memset(&info, 0, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        if (rapi->CeGetVersionEx(&info) != 0) {
            m_deviceVersion->setText(m_deviceVersion->text() + QStringLiteral("%1.%2.%3")
                                                                   .arg(info.dwMajorVersion)
                                                                   .arg(info.dwMinorVersion)
                                                                   .arg(info.dwBuildNumber));
            break;
        }
        if (m_sources.Sleeper != nullptr)
            m_sources.Sleeper->SleepMs(kRetryPauseMs + kRetrySleepMs);
    }
    // Reached whether or not a version was read, so type and maker can appear without one.
    if (m_sources.Registry == nullptr)
        return;
    std::string text;
    const system::RegistryRoot user = system::RegistryRoot::CurrentUser;
    // Only Ok appends, so stale content of text is never shown after a failed read.
    if (m_sources.Registry->ReadString(user, kDeviceServicesKey, "DeviceType", text) ==
        system::RegistryResult::Ok)
        m_deviceType->setText(m_deviceType->text() + ToQ(text));
    if (m_sources.Registry->ReadString(user, kDeviceServicesKey, "DeviceOemInfo", text) ==
        system::RegistryResult::Ok)
        m_oem->setText(m_oem->text() + ToQ(text));
}

QString TAboutBox::VersionText() const
{
    return m_version->text();
}
QString TAboutBox::RapiText() const
{
    return m_rapi->text();
}
QString TAboutBox::DeviceVersionText() const
{
    return m_deviceVersion->text();
}
QString TAboutBox::DeviceTypeText() const
{
    return m_deviceType->text();
}
QString TAboutBox::OemText() const
{
    return m_oem->text();
}
QString TAboutBox::CommentText() const
{
    return m_comment->text();
}

} // namespace tervane::app
