// The program's own dialogs behind the main window's narrow interfaces: the job editor, the
// detail view, the question before a job, the conversion window, the error-log viewer and the
// administrator credentials dialog. Each adapter is made before the window and given its dialog
// once that exists (the dialogs are created after the main window).
#pragma once

#include "app/dialog_launchers.h"
#include "storage/ini_file.h"

#include <functional>
#include <memory>
#include <string>

namespace tervane::dialogs {
class RequestAdminBoxes;
class LoginLauncher;
class TDetailViewForm;
class TJobForm;
class TPauseForm;
class TProgressForm;
}
namespace tervane::system {
class SecretStore;
}

namespace tervane::app {

class JobFormLauncher final : public JobEditorLauncher
{
public:
    // periodicalCheck: the program's "Automatic synchronize" option as it stands.
    explicit JobFormLauncher(std::function<bool()> periodicalCheck);
    void Attach(dialogs::TJobForm* form) { m_form = form; }

    bool AddJob(QWidget* owner, const std::string& deviceFolder, int index,
                EditedJob& job) override;
    bool EditJob(QWidget* owner, const std::string& deviceFolder, const std::string& name,
                 int index, EditedJob& job) override;
    bool Place(int& x, int& y) const override;

private:
    bool Run(EditedJob& job);

    std::function<bool()> m_periodicalCheck;
    dialogs::TJobForm* m_form = nullptr;
};

class DetailViewAdapter final : public DetailView
{
public:
    void Attach(dialogs::TDetailViewForm* form) { m_form = form; }

    void ClearRows() override;
    int AddRow(const engine::TProgressReport& report, QWidget* mainWindow, int stickAt) override;
    void SelectRow(int index) override;
    void MarkDone(int index) override;
    void MarkConflict(int index) override;
    void MarkFailed(int index) override;
    void CloseByRun() override;
    void FollowMainWindow(QWidget* mainWindow, int stickAt) override;
    void MainWindowShown(bool shown) override;

private:
    dialogs::TDetailViewForm* m_form = nullptr;
};

// One TPauseForm per question; its place is kept in the settings file.
class PauseFormQuestion final : public PauseQuestion
{
public:
    explicit PauseFormQuestion(std::string settingsPath);
    ~PauseFormQuestion() override;

    void Open(QWidget* owner, const std::string& jobName, int itemCount,
              engine::PauseAnswer& answer) override;
    void Close() override;
    void Destroy() override;

private:
    storage::IniFile m_settings;
    std::unique_ptr<dialogs::TPauseForm> m_form;
};

class ProgressFormConversion final : public ConversionWindow
{
public:
    void Attach(dialogs::TProgressForm* form) { m_form = form; }
    // Without the window (no conversion component) every conversion fails.
    void Convert(QWidget* owner, engine::ConversionHandOff& handOff) override;

private:
    dialogs::TProgressForm* m_form = nullptr;
};

class ErShowFormViewer final : public ErrorLogViewer
{
public:
    explicit ErShowFormViewer(std::string settingsPath);
    void Show(QWidget* owner, const QPoint& at, const std::string& jobName,
              const std::string& logPath) override;

private:
    storage::IniFile m_settings;
};

class RequestAdminFormLauncher final : public AdminRequestLauncher
{
public:
    // secrets: the keyring, or null (then no password is remembered).
    RequestAdminFormLauncher(std::string settingsPath, std::string programPath,
                             system::SecretStore* secrets);
    ~RequestAdminFormLauncher() override;
    bool Request(QWidget* owner, const system::AutoStartOptions& wanted) override;

private:
    class NoSecrets;

    storage::IniFile m_settings;
    std::string m_programPath;
    system::SecretStore* m_secrets;
    std::unique_ptr<system::SecretStore> m_noSecrets;
};

} // namespace tervane::app
