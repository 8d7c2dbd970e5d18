// tervane-demo-shots OUTPUT_FOLDER
// Pictures of the desktop program for its documentation: the main window after running its
// jobs with "All Job", the Options dialog and the tray icon's menu. Runs the real windows on the
// environment's data directory and simulated device (scripts/run prepares the demo), answers
// every message box by itself, and saves each window with QWidget::grab().
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/options_dialog.h"
#include "app/tick_clock.h"
#include "app/tray_icon.h"
#include "common/path_names.h"
#include "common/sleeper.h"
#include "common/text_utils.h"
#include "device/rapi_func.h"
#include "system/recycle_bin.h"
#include "system/registry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

using namespace tervane;

constexpr int kRunLimitMs = 60'000;

// Nobody is there to click: every box is printed and answered with its first button.
class PrintedBoxes final : public app::MessageBoxes
{
public:
    app::BoxAnswer Show(QWidget*, const QString& caption, const QString& text, app::BoxIcon,
                        app::BoxButtons buttons) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
        return buttons == app::BoxButtons::YesNo ? app::BoxAnswer::Yes : app::BoxAnswer::Ok;
    }
    void Beep() override {}
};

bool Save(QWidget& widget, const QString& path)
{
    const bool saved = widget.grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "Saved" : "Could not save", qPrintable(path));
    return saved;
}

// Lets the window work (run thread, repaints) until done() or the limit.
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
    poll.start(50);
    limit.start(limitMs);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tervane-demo-shots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);

    PrintedBoxes boxes;
    common::ThreadSleeper sleeper;
    app::SteadyTickClock clock;
    system::DesktopRecycleBin recycleBin;
    system::Registry registry(system::DefaultRegistryDirectory());
    app::MainFormServices services;
    services.Boxes = &boxes;
    services.Sleeper = &sleeper;
    services.Clock = &clock;
    services.RecycleBin = &recycleBin;
    services.Registry = &registry;
    // No registration is changed for a picture.
    services.IsAdmin = [] { return false; };
    app::MainFormPaths paths;
    paths.DataDir = common::IncludeTrailingPcSeparator(common::GetDataPath());
    paths.ProgramPath =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/tervane")).toStdString();
    paths.RapiLibraryPath = device::DefaultRapiLibraryPath();
    paths.DevicePauseMs = device::DevicePauseMs(0);

    app::TMainForm form(services, paths);
    app::TrayIcon tray(form, [] { return true; });
    form.SetNotificationArea(&tray);
    if (!form.Initialize()) {
        std::fprintf(stderr, "The window could not start.\n");
        return 1;
    }
    form.CreateOptionForm();
    form.resize(640, 360);
    form.move(40, 40);
    form.show();
    if (!form.Connected()) {
        std::fprintf(stderr, "No device is connected.\n");
        return 1;
    }
    // The connection's own countdown gives way to the user's "All Job".
    if (form.CountdownTimer().isActive())
        form.StopClick();
    bool ended = false;
    QObject::connect(&form, &app::TMainForm::runEnded, &form, [&ended] { ended = true; });
    form.Actions().RunAllButton->click();
    Serve([&ended] { return ended; }, kRunLimitMs);
    if (!ended) {
        std::fprintf(stderr, "The run did not end in time.\n");
        return 1;
    }
    Serve([] { return false; }, 300);
    int failures = Save(form, output + QStringLiteral("/main-window.png")) ? 0 : 1;

    app::TOptionForm& options = *form.OptionForm();
    options.Fill(form.Settings(), false);
    options.show();
    Serve([] { return false; }, 300);
    failures += Save(options, output + QStringLiteral("/options.png")) ? 0 : 1;
    options.hide();

    tray.Menu().popup(form.geometry().center());
    Serve([] { return false; }, 300);
    failures += Save(tray.Menu(), output + QStringLiteral("/tray-menu.png")) ? 0 : 1;
    tray.Menu().hide();

    form.EndProgram();
    return failures == 0 ? 0 : 1;
}
