#include "app/dialog_adapters.h"

#include "app/message_text.h"
#include "common/library_folder.h"
#include "common/text_utils.h"
#include "dialogs/detail_view_form.h"
#include "dialogs/er_show_form.h"
#include "dialogs/job_form.h"
#include "dialogs/pause_form.h"
#include "dialogs/progress_form.h"
#include "dialogs/request_admin_form.h"
#include "system/autostart.h"
#include "system/credentials.h"

namespace tervane::app {

JobFormLauncher::JobFormLauncher(std::function<bool()> periodicalCheck)
    : m_periodicalCheck(std::move(periodicalCheck))
{
}

bool JobFormLauncher::Run(EditedJob& job)
{
    if (m_form->exec() != QDialog::Accepted)
        return false;
    job.Name = m_form->JobName();
    job.SyncTiming = m_form->SyncTiming();
    job.Path = m_form->Direction();
    job.OnewayMode = m_form->OnewayMode();
    return true;
}

bool JobFormLauncher::AddJob(QWidget*, const std::string& deviceFolder, int index,
                             EditedJob& job)
{
    if (m_form == nullptr)
        return false;
    m_form->SetDeviceFolder(deviceFolder);
    m_form->SetPeriodicalCheck(!m_periodicalCheck || m_periodicalCheck());
    m_form->PrepareNewJob(index);
    return Run(job);
}

bool JobFormLauncher::EditJob(QWidget*, const std::string& deviceFolder,
                              const std::string& name, int index, EditedJob& job)
{
    if (m_form == nullptr)
        return false;
    m_form->SetDeviceFolder(deviceFolder);
    m_form->SetPeriodicalCheck(!m_periodicalCheck || m_periodicalCheck());
    m_form->PrepareEditJob(name, index);
    return Run(job);
}

bool JobFormLauncher::Place(int& x, int& y) const
{
    if (m_form == nullptr)
        return false;
    x = m_form->Place().x();
    y = m_form->Place().y();
    return true;
}

void DetailViewAdapter::ClearRows()
{
    if (m_form != nullptr)
        m_form->ClearRows();
}

int DetailViewAdapter::AddRow(const engine::TProgressReport& report, QWidget* mainWindow,
                              int stickAt)
{
    if (m_form == nullptr)
        return -1;
    return m_form->AddRow(report, mainWindow, static_cast<dialogs::StickAt>(stickAt));
}

void DetailViewAdapter::SelectRow(int index)
{
    if (m_form != nullptr)
        m_form->SelectRow(index);
}

void DetailViewAdapter::MarkDone(int index)
{
    if (m_form != nullptr)
        m_form->MarkDone(index);
}

void DetailViewAdapter::MarkConflict(int index)
{
    if (m_form != nullptr)
        m_form->MarkConflict(index);
}

void DetailViewAdapter::MarkFailed(int index)
{
    if (m_form != nullptr)
        m_form->MarkFailed(index);
}

void DetailViewAdapter::CloseByRun()
{
    if (m_form != nullptr)
        m_form->CloseByRun();
}

void DetailViewAdapter::FollowMainWindow(QWidget* mainWindow, int stickAt)
{
    if (m_form != nullptr && mainWindow != nullptr && m_form->isVisible())
        m_form->StickTo(*mainWindow, static_cast<dialogs::StickAt>(stickAt));
}

void DetailViewAdapter::MainWindowShown(bool shown)
{
    if (m_form == nullptr)
        return;
    if (shown)
        m_form->UpdateShown();
    else
        m_form->hide();
}

PauseFormQuestion::PauseFormQuestion(std::string settingsPath)
    : m_settings(std::move(settingsPath))
{
}

PauseFormQuestion::~PauseFormQuestion() = default;

void PauseFormQuestion::Open(QWidget* owner, const std::string& jobName, int itemCount,
                             engine::PauseAnswer& answer)
{
    m_form = std::make_unique<dialogs::TPauseForm>(jobName, itemCount, answer, &m_settings, owner);
    m_form->Ask();
}

void PauseFormQuestion::Close()
{
    if (m_form)
        m_form->close();
}

void PauseFormQuestion::Destroy()
{
    m_form.reset();
}

void ProgressFormConversion::Convert(QWidget*, engine::ConversionHandOff& handOff)
{
    if (m_form == nullptr) {
        handOff.Succeeded.store(false);
        handOff.Done.store(true);
        return;
    }
    m_form->Convert(handOff);
}

ErShowFormViewer::ErShowFormViewer(std::string settingsPath) : m_settings(std::move(settingsPath))
{
}

void ErShowFormViewer::Show(QWidget* owner, const QPoint& at, const std::string& jobName,
                            const std::string& logPath)
{
    dialogs::TErShowForm viewer(&m_settings, owner);
    if (!viewer.LoadLog(jobName, logPath))
        return;
    viewer.PlaceAt(at);
    viewer.exec();
}

// Where no keyring is at hand, no password is kept.
class RequestAdminFormLauncher::NoSecrets final : public system::SecretStore
{
public:
    void ReadSecret(const std::string&, ReadDone done) override
    {
        if (done)
            done(false, {});
    }
    void WriteSecret(const std::string&, const std::string&, WriteDone done) override
    {
        if (done)
            done(false);
    }
};

RequestAdminFormLauncher::RequestAdminFormLauncher(std::string settingsPath,
                                                   std::string programPath,
                                                   system::SecretStore* secrets)
    : m_settings(std::move(settingsPath)), m_programPath(std::move(programPath)),
      m_secrets(secrets)
{
    if (m_secrets == nullptr) {
        m_noSecrets = std::make_unique<NoSecrets>();
        m_secrets = m_noSecrets.get();
    }
}

RequestAdminFormLauncher::~RequestAdminFormLauncher() = default;

bool RequestAdminFormLauncher::Request(QWidget* owner, const system::AutoStartOptions& wanted)
{
    dialogs::IniPlainSettings settings(m_settings);
    dialogs::QtRequestAdminBoxes boxes;
    const QString programPath = ToQ(m_programPath);
    auto login = std::make_shared<dialogs::LoginLibrary>(ToQ(common::PrivateLibraryFolder()));
    const dialogs::RequestAdminServices services{settings, *m_secrets, login, boxes, programPath,
                                                 common::GetWinVer()};
    dialogs::TRequestAdminForm form(services, owner);
    form.SetRequest(wanted);
    form.SetMainWindow(owner);
    form.exec();
    return form.RegistrationStarted();
}

} // namespace tervane::app
