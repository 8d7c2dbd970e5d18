/*
 * Takes the pictures of the main window by running the real form over the demo data. Each picture
 * method builds a Window, starts it, brings it into the wanted state by a click or a direct call,
 * and saves what is shown. Waiting goes through Serve, which keeps events flowing while the form
 * works. The methods share the data directory, so their order matters: Running stores the PC
 * folder in the demo job and makes the run that RunReport shows, LargeCopy reads that folder back,
 * and DarkPalette leaves a failed status in the job.
 */
#include "screenshots/main_window_shots.h"

#include "app/dialog_adapters.h"
#include "app/language.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/program_translations.h"
#include "app/tick_clock.h"
#include "app/tray_icon.h"
#include "common/messages.h"
#include "common/sleeper.h"
#include "controls/stream_bar.h"
#include "dialogs/detail_view_form.h"
#include "screenshots/demo_device.h"
#include "screenshots/demo_job.h"
#include "screenshots/window_picture.h"
#include "storage/datadir.h"
#include "storage/error_log.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"
#include "system/recycle_bin.h"
#include "system/registry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace tervane::screenshots {

namespace {

// Slow enough for the run to be seen going on.
constexpr uint32_t kRunPauseMs = 60;
// Upper bound for each wait on a run; when it passes, the method goes on with whatever the window
// shows.
constexpr int kRunLimitMs = 60'000;
constexpr int kSettleMs = 300;
constexpr int kPcNoteCount = 24;
// A file large enough, at this pause per device call, for its copy to be seen half done.
constexpr int kLargeFileMiB = 24;
constexpr uint32_t kLargeCopyPauseMs = 100;
// In thousandths of the run bar, whose full length is 1000 when it is compared: 400 is 40 percent.
constexpr int kHalfDonePerMille = 400;

// Nobody is there to click: every box is printed and answered with its first button.
class PrintedBoxes final : public app::MessageBoxes
{
public:
    app::BoxAnswer Show(QWidget*, const QString& caption, const QString& text, app::BoxIcon,
                        app::BoxButtons buttons) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
        // Agreeing to yes/no questions lets the form carry on with what it was asked to do.
        return buttons == app::BoxButtons::YesNo ? app::BoxAnswer::Yes : app::BoxAnswer::Ok;
    }
    void Beep() override {}
};

// Runs the event loop until done holds, checked every 20 ms, or until limitMs has passed. The
// caller is not told which of the two ended it, so one that cares must look at its own condition
// again. A condition that already holds still costs one poll.
void Serve(const std::function<bool()>& done, int limitMs)
{
    QEventLoop loop;
    QTimer poll;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    limit.start(limitMs);
    loop.exec();
}

void Settle()
{
    // The condition never holds, so this always lasts the full kSettleMs.
    Serve([] { return false; }, kSettleMs);
}

// Opens a modal window through open, saves its picture once it has settled, and closes it.
// Returns 1 when no picture was saved.
int SaveModalWindow(QWidget& owner, const QString& path, const std::function<void()>& open)
{
    bool saved = false;
    // open blocks in the modal window's own event loop, so the picture has to be arranged
    // beforehand: the timer fires inside that loop, saves the active modal window and closes it,
    // which lets open return. The lambda writes to the local saved, so open must not return before
    // the window is closed. With no modal window active, saved stays false and the result is 1.
    QTimer::singleShot(kSettleMs, &owner, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            saved = SaveWindowPicture(*modal, path);
            modal->close();
        }
    });
    open();
    return saved ? 0 : 1;
}

// A main window over the demo data with the real detail view and error-log viewer.
struct Window
{
    // The form is handed the addresses of this object's own members, so they must stay in place
    // for as long as the form exists.
    Window(const QString& dataDir, const QString& binDir, uint32_t pauseMs)
        : Registry(system::DefaultRegistryDirectory()),
          ErrorLog(storage::DataDir(dataDir.toStdString()).SettingsPath())
    {
        app::MainFormServices services;
        services.Boxes = &Boxes;
        services.Sleeper = &Sleeper;
        services.Clock = &Clock;
        services.RecycleBin = &RecycleBin;
        services.Registry = &Registry;
        services.Detail = &Detail;
        services.ErrorLog = &ErrorLog;
        // No registration is changed for a picture.
        services.IsAdmin = [] { return false; };
        app::MainFormPaths paths;
        paths.DataDir = dataDir.toStdString();
        paths.ProgramPath = (binDir + QStringLiteral("/tervane")).toStdString();
        paths.RapiLibraryPath = (binDir + QStringLiteral("/libtervane-devsim.so")).toStdString();
        paths.DevicePauseMs = pauseMs;
        Form = std::make_unique<app::TMainForm>(services, paths);
        Tray = std::make_unique<app::TrayIcon>(*Form, [] { return true; });
        Form->SetNotificationArea(Tray.get());
        // The detail view needs the main form as its parent, so the adapter is passed to the form
        // first and gets its view only here.
        DetailForm = new dialogs::TDetailViewForm(Form.get());
        Detail.Attach(DetailForm);
    }

    bool Start()
    {
        if (!Form->Initialize())
            return false;
        Form->resize(640, 360);
        Form->move(40, 40);
        Form->show();
        // The connection's own countdown gives way to the pictures.
        if (Form->CountdownTimer().isActive())
            Form->StopClick();
        // A window that came up without a device connection counts as not started, because the
        // pictures are meant to show the demo device.
        return Form->Connected();
    }

    // Ends the program while the form and the tray icon both still exist, then removes the icon
    // before the form it was built on. The services go last, as members, after nothing uses them
    // any more.
    ~Window()
    {
        Form->EndProgram();
        Tray.reset();
        Form.reset();
    }

    // The services are declared before Form because members are built in this order and destroyed
    // in reverse.
    PrintedBoxes Boxes;
    common::ThreadSleeper Sleeper;
    app::SteadyTickClock Clock;
    system::DesktopRecycleBin RecycleBin;
    system::Registry Registry;
    app::DetailViewAdapter Detail;
    app::ErShowFormViewer ErrorLog;
    dialogs::TDetailViewForm* DetailForm = nullptr;
    std::unique_ptr<app::TMainForm> Form;
    std::unique_ptr<app::TrayIcon> Tray;
};

// Notes on the PC for the demo job to copy: enough for the run to be seen going on.
bool WritePcNotes(const QString& dataDir, QString& folder)
{
    // Beside the data directory, not in it: with dataDir /tmp/x/data/ the folder is
    // /tmp/x/data/../PC/Notes, which Running shortens to /tmp/x/PC/Notes before storing it.
    folder = QDir(dataDir).filePath(QStringLiteral("../PC/Notes"));
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 1; i <= kPcNoteCount; ++i) {
        // Padded to two digits, Meeting 01.txt to Meeting 24.txt, so that sorting by name keeps
        // the order of the numbers.
        const QString name = QStringLiteral("Meeting %1.txt").arg(i, 2, 10, QLatin1Char('0'));
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'n')) < 0)
            return false;
    }
    return true;
}

} // namespace

MainWindowShots::MainWindowShots(QString outputDir, QString dataDir, QString binDir)
    : m_outputDir(std::move(outputDir)), m_dataDir(std::move(dataDir)),
      m_binDir(std::move(binDir))
{
}

int MainWindowShots::Running()
{
    QString pcFolder;
    if (!WritePcNotes(m_dataDir, pcFolder))
        return 1;
    const std::string deviceFolder =
        storage::DataDir(m_dataDir.toStdString()).DeviceFolder(kDemoDeviceName);
    // The job is changed before the window is built, so that the form finds these settings when it
    // starts.
    storage::IniFile job(storage::JobFilePath(deviceFolder, kDemoJobName));
    job.WriteStr(storage::kJobSection, "PCFolder", QDir::cleanPath(pcFolder).toStdString());
    // The demo device has no recycle folder to keep replaced files in.
    job.WriteBool(storage::kJobSection, "CeRecycle", false);
    // Nobody is there to answer the question before the job.
    job.WriteBool(storage::kJobSection, "DialogImmediatelyBefore", false);
    Window window(m_dataDir, m_binDir, kRunPauseMs);
    if (!window.Start()) {
        std::fprintf(stderr, "The main window could not start over the demo device.\n");
        return 1;
    }
    app::TMainForm& form = *window.Form;
    form.Settings().DetailShow = true;
    form.Settings().DetailStickAt = 3; // below the main window
    bool ended = false;
    // Connected before the click, so that even a run that ends at once is noticed.
    QObject::connect(&form, &app::TMainForm::runEnded, &form, [&ended] { ended = true; });
    form.Actions().RunAllButton->click();
    // The picture is taken once the plan is made and items are being copied.
    Serve([&] { return ended || window.DetailForm->RowCount() > 2; }, kRunLimitMs);
    Settle();
    int failures = SaveWindowPicture(form, m_outputDir + QStringLiteral("/main-window-running.png"))
                       ? 0
                       : 1;
    // A detail view that is not visible is passed over without counting as a failure.
    if (window.DetailForm->isVisible())
        failures += SaveWindowPicture(*window.DetailForm,
                                      m_outputDir + QStringLiteral("/detail-view-running.png"))
                        ? 0
                        : 1;
    // Waiting for the end lets the last picture show the finished state and keeps the window from
    // being torn down in the middle of the run. If the run has already ended, this returns at the
    // first poll.
    Serve([&ended] { return ended; }, kRunLimitMs);
    Settle();
    failures += SaveWindowPicture(form, m_outputDir + QStringLiteral("/main-window.png")) ? 0 : 1;
    return failures;
}

int MainWindowShots::ErrorLog()
{
    // A job whose last run left failures behind.
    const std::string deviceFolder =
        storage::DataDir(m_dataDir.toStdString()).DeviceFolder(kDemoDeviceName);
    // One failure on each side: a device path with backslashes and a PC path with slashes.
    std::vector<std::string> lines = {
        storage::ErrorLine("\\My Documents\\Notes\\Sketch.png",
                           "The file could not be converted"),
        storage::ErrorLine("/home/ann/Notes/Trips/Summer plan with a long name.txt",
                           "The device is full"),
    };
    // The log's path is derived from the job file's path, so the log belongs to this one job.
    const std::string logPath =
        storage::ErrorLogPath(storage::JobFilePath(deviceFolder, kDemoJobName));
    if (!storage::WriteErrorLog(logPath, lines))
        return 1;
    Window window(m_dataDir, m_binDir, 0);
    if (!window.Start())
        return 1;
    return SaveModalWindow(*window.Form, m_outputDir + QStringLiteral("/error-log.png"), [&] {
        // Placed 80 pixels right of and 120 below the main window's top left corner.
        window.ErrorLog.Show(window.Form.get(),
                             window.Form->geometry().topLeft() + QPoint(80, 120), kDemoJobName,
                             logPath);
    });
}

int MainWindowShots::Japanese()
{
    app::LanguageChoice japanese;
    japanese.MessageLanguage = common::kLanguageJapanese;
    japanese.JapaneseForms = true;
    japanese.JapaneseHelp = true;
    // The message language is global, so it is switched before the window is built and its texts
    // are read.
    common::ResourceInit(japanese.MessageLanguage);
    int failures = 0;
    {
        // Declared before the window in this block, so the translations outlast it and are gone
        // before English is set again.
        const app::ProgramTranslations translations(japanese);
        Window window(m_dataDir, m_binDir, 0);
        if (!window.Start())
            return 1;
        Settle();
        failures += SaveWindowPicture(*window.Form,
                                      m_outputDir + QStringLiteral("/main-window-japanese.png"))
                        ? 0
                        : 1;
    }
    // The methods called after this one in the same process expect English messages.
    common::ResourceInit(common::kLanguageEnglish);
    return failures;
}

int MainWindowShots::Options()
{
    Window window(m_dataDir, m_binDir, 0);
    if (!window.Start())
        return 1;
    return SaveModalWindow(*window.Form, m_outputDir + QStringLiteral("/options.png"),
                           [&] { window.Form->ShowOptions(); });
}

int MainWindowShots::TrayMenu()
{
    Window window(m_dataDir, m_binDir, 0);
    if (!window.Start())
        return 1;
    QMenu& menu = window.Tray->Menu();
    // popup returns at once, unlike exec, so the menu can be settled and saved here without the
    // timer that SaveModalWindow needs.
    menu.popup(window.Form->geometry().center());
    Settle();
    const bool saved = SaveWindowPicture(menu, m_outputDir + QStringLiteral("/tray-menu.png"));
    menu.hide();
    return saved ? 0 : 1;
}

int MainWindowShots::RunReport()
{
    Window window(m_dataDir, m_binDir, 0);
    if (!window.Start())
        return 1;
    // Starts no run of its own: the report is the one left in the data directory by an earlier run
    // of the job.
    return SaveModalWindow(*window.Form, m_outputDir + QStringLiteral("/run-report.png"),
                           [&] { window.Form->ShowRunReportOf(kDemoJobName); });
}

int MainWindowShots::LargeCopy()
{
    const std::string deviceFolder =
        storage::DataDir(m_dataDir.toStdString()).DeviceFolder(kDemoDeviceName);
    const storage::IniFile job(storage::JobFilePath(deviceFolder, kDemoJobName));
    // Running must have been called before, as it is what stores PCFolder in the job.
    const QString pcFolder =
        QString::fromStdString(job.ReadStr(storage::kJobSection, "PCFolder", ""));
    QFile file(QDir(pcFolder).filePath(QStringLiteral("Minutes of the year.txt")));
    // One buffer written 24 times makes a file of 25,165,824 bytes without holding it all in
    // memory.
    const QByteArray mebibyte(1024 * 1024, 'r');
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < kLargeFileMiB; ++i)
        file.write(mebibyte);
    // Closing flushes the file, so the run finds it at its full size.
    file.close();
    Window window(m_dataDir, m_binDir, kLargeCopyPauseMs);
    if (!window.Start())
        return 1;
    app::TMainForm& form = *window.Form;
    form.Settings().DetailShow = false;
    bool ended = false;
    QObject::connect(&form, &app::TMainForm::runEnded, &form, [&ended] { ended = true; });
    form.Actions().RunAllButton->click();
    Serve(
        [&] {
            // Position is compared only once the bar's maximum is 1000, since on another scale 400
            // would not mean 40 percent. The ended flag stops the wait if the run is over before
            // that point is seen.
            return ended || (form.RunProgress().Max() == 1000 &&
                             form.RunProgress().Position() >= kHalfDonePerMille);
        },
        kRunLimitMs);
    // No Settle before this picture, because the copy would move on in the meantime.
    const int failures =
        SaveWindowPicture(form, m_outputDir + QStringLiteral("/main-window-large-copy.png")) ? 0
                                                                                             : 1;
    // Lets the copy finish before the window's destructor ends the program.
    Serve([&ended] { return ended; }, kRunLimitMs);
    return failures;
}

int MainWindowShots::DarkPalette()
{
    // The palette belongs to the whole application, so the current one is kept to be put back
    // afterwards.
    const QPalette light = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::LinkVisited, QColor(0xa0, 0x70, 0xd0));
    // setColor without a group sets the color for all groups, disabled included, so these greys
    // must come after the calls above or they would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    // A job whose last run failed in part: its status carries the red link to its error log.
    const std::string deviceFolder =
        storage::DataDir(m_dataDir.toStdString()).DeviceFolder(kDemoDeviceName);
    // Written before the window is built, so that the form reads this status when it starts. It
    // stays in the job file after the picture.
    storage::IniFile(storage::JobFilePath(deviceFolder, kDemoJobName))
        .WriteStr(storage::kJobSection, "LastStatus",
                  "<A HREF=\"file:///error\">2 item(s) failed</A> 01/03/27 09:12:40");
    QApplication::setPalette(dark);
    int failures = 0;
    {
        // The inner block destroys the window before the light palette returns.
        Window window(m_dataDir, m_binDir, 0);
        if (!window.Start()) {
            // This early return skips the restore at the end, so the palette is put back here as
            // well.
            QApplication::setPalette(light);
            return 1;
        }
        Settle();
        failures +=
            SaveWindowPicture(*window.Form, m_outputDir + QStringLiteral("/main-window-dark.png"))
                ? 0
                : 1;
    }
    QApplication::setPalette(light);
    return failures;
}

} // namespace tervane::screenshots
