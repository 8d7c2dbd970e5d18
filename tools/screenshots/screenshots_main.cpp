// tervane-screenshots [OUTPUT_FOLDER]
// Pictures of the dialogs for the documentation (default folder: docs/screenshots). Everything
// they show lives in a temporary folder: a simulated device "Pocket_PC" with a few documents and
// a storage card, and a data directory with one job.
#include "common/messages.h"
#include "engine/filter_records.h"
#include "engine/varnock_control.h"
#include "screenshots/demo_device.h"
#include "screenshots/demo_job.h"
#include "screenshots/dialog_shots.h"
#include "screenshots/main_window_shots.h"
#include "screenshots/silent_prompts.h"
#include "storage/job_file.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tervane;

// The conversion component beside the program, started; null when it is not there.
std::unique_ptr<engine::TVarnockControl> StartConversion(const QString& binDir)
{
    auto control = std::make_unique<engine::TVarnockControl>();
    if (!control->Load(engine::VarnockLibraryPath(binDir.toStdString())) ||
        !control->FilterInit(nullptr)) {
        std::fprintf(stderr, "No conversion component: the Convert tab is shown disabled.\n");
        return nullptr;
    }
    return control;
}

// Stored conversion entries for pictures and Markdown notes copied to the device, with the
// component's first filter for each; none without the component.
std::vector<std::string> DemoFilters(engine::TVarnockControl* control)
{
    std::vector<std::string> entries;
    if (control == nullptr)
        return entries;
    for (const char* pcExt : {".png", ".md"}) {
        const std::string ids = control->GetFiltersGUID(engine::kVarnockToDevice, pcExt);
        const std::string id = ids.substr(0, ids.find('|'));
        engine::TFilterInfo info{};
        if (id.empty() || !control->GetInfo(id, engine::kVarnockToDevice, info))
            continue;
        const char s = storage::kFilterSeparator;
        const std::string ceExt(info.DstExt, strnlen(info.DstExt, sizeof info.DstExt));
        entries.push_back(std::string(pcExt) + s + ceExt + s + id + s);
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: tervane-screenshots [OUTPUT_FOLDER]\n");
        return 2;
    }
    const QString output = argc == 2 ? QString::fromLocal8Bit(argv[1])
                                     : QStringLiteral("docs/screenshots");
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(output)) {
        std::fprintf(stderr, "Could not prepare the folders.\n");
        return 1;
    }
    const QString dataDir = work.filePath(QStringLiteral("data")) + u'/';
    qputenv("TERVANE_DATA_DIR", dataDir.toUtf8());

    // The pictures show what an English-speaking user sees.
    common::ResourceInit(common::kLanguageEnglish);
    QTranslator captions;
    if (!captions.load(QStringLiteral(":/i18n/tervane_dialogs_en.qm"))) {
        std::fprintf(stderr, "The dialogs' English translation is missing.\n");
        return 1;
    }
    QApplication::installTranslator(&captions);

    const QString binDir = QCoreApplication::applicationDirPath();
    screenshots::DemoDevice device(binDir, work.path());
    if (!device.Start())
        return 1;
    const std::unique_ptr<engine::TVarnockControl> conversion = StartConversion(binDir);
    std::string deviceFolder;
    if (!screenshots::WriteDemoJob(dataDir.toStdString(), screenshots::kDemoDeviceName,
                                   DemoFilters(conversion.get()), deviceFolder))
        return 1;

    screenshots::SilentPrompts prompts;
    screenshots::DialogShots shots(output, device.Rapi(), prompts, conversion.get());
    int failures = shots.JobEditor(deviceFolder, screenshots::kDemoJobName);
    failures += shots.DeviceFolders();
    failures += shots.DetailView();
    failures += shots.PauseQuestion();
    screenshots::MainWindowShots windows(output, dataDir, binDir);
    failures += windows.Running();
    failures += windows.RunReport();
    failures += windows.LargeCopy();
    failures += windows.ErrorLog();
    failures += windows.Japanese();
    failures += windows.Options();
    failures += windows.TrayMenu();
    // Last: it marks the demo job as failed in part, for its red link.
    failures += windows.DarkPalette();
    if (conversion)
        conversion->FilterUnint();
    return failures == 0 ? 0 : 1;
}
