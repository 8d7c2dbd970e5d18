#include "app/program_session.h"

#include "app/aux_commands.h"
#include "app/dialog_adapters.h"
#include "app/language.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/program_translations.h"
#include "app/scheduler_suspend.h"
#include "app/start_up.h"
#include "app/termination_signals.h"
#include "app/tick_clock.h"
#include "app/tray_icon.h"
#include "common/messages.h"
#include "common/path_names.h"
#include "common/sleeper.h"
#include "common/text_utils.h"
#include "device/rapi_func.h"
#include "dialogs/detail_view_form.h"
#include "dialogs/dialog_prompts.h"
#include "dialogs/job_form.h"
#include "dialogs/progress_form.h"
#include "engine/varnock_control.h"
#include "storage/datadir.h"
#include "storage/ini_file.h"
#include "system/autostart.h"
#include "system/instance.h"
#include "system/recycle_bin.h"
#include "system/registry.h"

#include <QApplication>

#include <filesystem>

namespace tervane::app {

namespace {

// Registration errors of the "reg" role, which has no window of its own.
class BoxRegistrationNotifier final : public system::RegistrationNotifier
{
public:
    explicit BoxRegistrationNotifier(MessageBoxes& boxes) : m_boxes(boxes) {}
    void ShowError(const std::string& text) override
    {
        m_boxes.Show(nullptr, ErrorCaption(), ToQ(text), BoxIcon::Error, BoxButtons::Ok);
    }

private:
    MessageBoxes& m_boxes;
};

std::string ProgramPath()
{
    return ToStd(QCoreApplication::applicationFilePath());
}

std::string ProgramFolder()
{
    return ToStd(QCoreApplication::applicationDirPath());
}

} // namespace

ProgramSession::ProgramSession(CommandLine commandLine, DesktopServices desktop)
    : m_commandLine(std::move(commandLine)), m_desktop(desktop)
{
}

int ProgramSession::Run()
{
    QCoreApplication::setApplicationName(ProgramCaption());
    // The kind of application object tells the mode: a QApplication means windows, a plain
    // QCoreApplication means messages go to streams.
    const bool windows = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (windows)
        QApplication::setApplicationDisplayName(ProgramCaption());
    QtMessageBoxes windowBoxes;
    StreamMessageBoxes streamBoxes;
    MessageBoxes& boxes = windows ? static_cast<MessageBoxes&>(windowBoxes) : streamBoxes;
    common::ThreadSleeper sleeper;
    QtProcessLauncher launcher;
    system::Registry registry(system::DefaultRegistryDirectory());
    BoxRegistrationNotifier notifier(boxes);
    const std::string instancePath = system::DefaultInstancePath();
    system::SingleInstance instance(instancePath);

    // Holds addresses of locals and lambdas that capture them by reference, so it must not outlive
    // this call.
    StartUpServices services;
    services.Boxes = &boxes;
    services.Sleeper = &sleeper;
    services.Launcher = &launcher;
    services.Instance = &instance;
    services.ProgramPath = ProgramPath();
    services.RapiLibraryPath = device::DefaultRapiLibraryPath();
    services.AutoRegister = [&](bool autoStart, bool autoEnd, int waitSec) {
        system::AutoStartRegistration registration(registry, ProgramPath(), notifier);
        return registration.AutoRegister(autoStart, autoEnd, waitSec);
    };
    services.SendRegistrationResult = [&](bool succeeded) {
        return system::SendRegistrationResult(instancePath, succeeded);
    };
    services.SendEndRequest = [&] { return system::SendEndRequest(instancePath, sleeper); };
    services.RunWindows = [this, &instance, windows] {
        // Without a QApplication no widget may be created, so the windowed part ends with 0 right
        // away.
        if (!windows)
            return 0;
        m_instance = &instance;
        return RunWindows();
    };
    return RunStartUp(m_commandLine, services);
}

int ProgramSession::RunWindows()
{
    const LanguageChoice language = ChooseLanguage(m_commandLine, common::UserLanguageId());
    common::ResourceInit(language.MessageLanguage);
    const ProgramTranslations translations(language);

    const std::string dataDir = common::IncludeTrailingPcSeparator(common::GetDataPath());
    PrepareHelpFile(ProgramFolder(), dataDir, language.JapaneseHelp);

    const storage::IniFile settings(storage::DataDir(dataDir).SettingsPath());
    const std::string rapiLibrary = device::DefaultRapiLibraryPath();
    // A pause the settings name wins; without one the library decides.
    const int defaultPause = static_cast<int>(device::DefaultDevicePauseMs(rapiLibrary));
    int pause = settings.ReadInt("Option", "DevicePauseMs", defaultPause);
    if (pause < 0)
        pause = defaultPause;

    const std::string settingsPath = storage::DataDir(dataDir).SettingsPath();
    QtMessageBoxes boxes;
    common::ThreadSleeper sleeper;
    SteadyTickClock clock;
    system::DesktopRecycleBin recycleBin;
    system::Registry registry(system::DefaultRegistryDirectory());

    // The windows the main window opens; their dialogs are made once the main window exists.
    TMainForm* mainWindow = nullptr;
    JobFormLauncher jobEditor([&mainWindow] {
        return mainWindow == nullptr || mainWindow->Settings().PeriodicalCheck;
    });
    DetailViewAdapter detailView;
    PauseFormQuestion pauseQuestion(settingsPath);
    ProgressFormConversion conversion;
    ErShowFormViewer errorLogViewer(settingsPath);
    RequestAdminFormLauncher adminRequest(settingsPath, ProgramPath(), m_desktop.Secrets);

    MainFormServices services;
    services.Boxes = &boxes;
    services.Sleeper = &sleeper;
    services.Clock = &clock;
    services.RecycleBin = &recycleBin;
    services.Registry = &registry;
    services.Power = m_desktop.Power;
    services.JobEditor = &jobEditor;
    services.ErrorLog = &errorLogViewer;
    services.AdminRequest = &adminRequest;
    services.Detail = &detailView;
    services.Pause = &pauseQuestion;
    services.Conversion = &conversion;
    MainFormPaths paths;
    paths.DataDir = dataDir;
    paths.ProgramPath = ProgramPath();
    paths.RapiLibraryPath = rapiLibrary;
    paths.DevicePauseMs = device::DevicePauseMs(static_cast<uint32_t>(pause));
    paths.ConversionInstalled = engine::IsVarnockInstalled(registry);
    paths.JapaneseHelp = language.JapaneseHelp;

    // The conversion window outlives the main window, which may still need it while a run ends.
    dialogs::QtDialogPrompts prompts;
    engine::TVarnockControl varnock;
    std::unique_ptr<dialogs::TProgressForm> progressForm;

    TMainForm form(services, paths);
    TrayIcon tray(form);
    form.SetNotificationArea(&tray);
    const auto sleepLock = MakeLogindSleepInhibitor();
    SuspendGuard suspendGuard(form, *sleepLock);
    mainWindow = &form;
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::received, &form, &TMainForm::EndForSignal);
    m_instance->SetMessageHandler([&form](int msg, int wParam) {
        switch (msg) {
        case system::kMsgEndRequest:
            form.EndProgram();
            break;
        case system::kMsgRegistrationResult:
            form.RegistrationResult(wParam);
            break;
        case system::kMsgReload:
            form.ReloadRequest();
            break;
        default:
            break;
        }
    });
    if (!form.Initialize()) {
        m_instance->SetMessageHandler({});
        return 0;
    }

    // The other windows, in their order: options, conversion progress (only with the
    // conversion component), job editor with its pick list, detail view.
    form.CreateOptionForm();
    std::string installDir;
    if (paths.ConversionInstalled && engine::VarnockInstallDir(registry, installDir) &&
        varnock.Load(engine::VarnockLibraryPath(installDir))) {
        progressForm = std::make_unique<dialogs::TProgressForm>(varnock, prompts, &form);
        if (!progressForm->Init()) {
            form.EndProgram();
            m_instance->SetMessageHandler({});
            return 0;
        }
        conversion.Attach(progressForm.get());
    }
    auto* jobForm = new dialogs::TJobForm(prompts, &form.Rapi(),
                                          varnock.IsLoaded() ? &varnock : nullptr, &form);
    const WindowPlace jobPlace = form.Settings().JobFormPos;
    if (jobPlace.HasPosition())
        jobForm->SetPlace(jobPlace.X, jobPlace.Y);
    jobForm->SetHelpHandler(form.Aux().HelpHandler());
    jobEditor.Attach(jobForm);
    auto* detailForm = new dialogs::TDetailViewForm(&form);
    detailForm->LoadPlace(storage::IniFile(settingsPath));
    detailView.Attach(detailForm);

    if (form.Settings().MainFormShow)
        form.show();
    else
        form.showMinimized();
    QApplication::exec();
    m_instance->SetMessageHandler({});
    try {
        storage::IniFile settings(settingsPath);
        detailForm->SavePlace(settings);
    } catch (const storage::IniWriteError&) {
        // The program is ending; the places are only a convenience.
    }
    return 0;
}

} // namespace tervane::app
