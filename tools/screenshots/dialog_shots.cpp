/*
 * Puts four dialogs on the desktop one after another, lets the event loop run so that they can lay
 * out and paint, and writes them as PNG files. Each picture method builds its own form on the
 * stack, shows it, settles, saves through Save and hides it, so no form outlives its call. The job
 * editor and the folder picker work through the caller's device and prompts, which are held by
 * reference and must outlive this object. The detail view and the pause question are fed fixed
 * values instead.
 */
#include "screenshots/dialog_shots.h"

#include "dialogs/detail_view_form.h"
#include "dialogs/folder_sel_form.h"
#include "dialogs/job_form.h"
#include "dialogs/pause_form.h"
#include "engine/run_observer.h"
#include "screenshots/silent_prompts.h"
#include "screenshots/window_picture.h"

#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace tervane::screenshots {

namespace {

// Long enough for layouts, deferred first activations and repaints to run.
constexpr int kSettleMs = 250;

// Names of the job editor's tabs in the file names, in tab order.
constexpr const char* kJobTabs[] = {"main", "action", "exceptions", "deleting-files", "convert"};

// Runs a local event loop instead of sleeping, because layout, paint and timer events are
// delivered only while a loop runs.
void Settle()
{
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

engine::TProgressReport Report(const char* folder, const char* file, engine::TCommandKind kind)
{
    engine::TProgressReport report;
    report.JobName = "Notes";
    report.Folder = folder;
    report.FileName = file;
    report.Kind = kind;
    return report;
}

} // namespace

DialogShots::DialogShots(const QString& outputDir, device::TRapiFunc& rapi,
                         SilentPrompts& prompts, engine::TVarnockControl* varnock)
    : m_outputDir(outputDir), m_rapi(rapi), m_prompts(prompts), m_varnock(varnock)
{
}

bool DialogShots::Save(QWidget& widget, const QString& name) const
{
    return SaveWindowPicture(widget, QDir(m_outputDir).filePath(name));
}

int DialogShots::JobEditor(const std::string& deviceFolder, const std::string& jobName)
{
    dialogs::TJobForm form(m_prompts, &m_rapi, m_varnock);
    form.SetDeviceFolder(deviceFolder);
    // The job is given by name alone, so the device folder has to be set before this call.
    form.PrepareEditJob(jobName, 0);
    form.move(40, 40);
    form.show();
    Settle();
    // The conversion list from its top.
    if (QTreeWidget* conversions = form.ConvertView())
        conversions->scrollToTop();
    int failures = 0;
    const int tabs = form.Tabs()->count();
    // Bounded by the form's tabs and by the names, so a tab added to the form without a name here
    // is left out instead of reading past kJobTabs.
    for (int tab = 0; tab < tabs && tab < int(std::size(kJobTabs)); ++tab) {
        form.Tabs()->setCurrentIndex(tab);
        Settle();
        // File numbers count from 1: tab 0 gives dialog-job-editor-1-main.png, tab 4
        // dialog-job-editor-5-convert.png.
        const QString name = QStringLiteral("dialog-job-editor-%1-%2.png")
                                 .arg(tab + 1)
                                 .arg(QString::fromLatin1(kJobTabs[tab]));
        failures += Save(form, name) ? 0 : 1;
    }
    form.hide();
    return failures;
}

int DialogShots::DeviceFolders()
{
    dialogs::TFolderSelForm form(m_rapi, m_prompts);
    form.SetRoot("\\");
    form.SetInitialPath("\\My Documents\\Notes");
    form.move(40, 40);
    form.resize(420, 380);
    form.show();
    // The first activation lists the root and walks down to the initial path.
    form.FirstActivate();
    // FindNode below can only find folders that are already listed, so the listing has to finish
    // first.
    form.WaitForListing();
    // A second open folder shows the storage card's contents too.
    if (QTreeWidgetItem* card = form.FindNode(QStringLiteral("\\Storage Card"))) {
        // Expanding starts another listing, which must end before the picture is taken.
        card->setExpanded(true);
        form.WaitForListing();
    }
    if (QTreeWidgetItem* notes = form.FindNode(QStringLiteral("\\My Documents\\Notes")))
        form.Tree()->setCurrentItem(notes);
    Settle();
    const bool saved = Save(form, QStringLiteral("dialog-device-folders.png"));
    form.hide();
    return saved ? 0 : 1;
}

int DialogShots::DetailView()
{
    dialogs::TDetailViewForm form;
    form.move(40, 40);
    form.resize(560, 220);
    form.show();
    struct Row
    {
        engine::TProgressReport Report;
        int State;
    };
    // Three rows done, one failed and two pending, like a run stopped midway; index 4, selected
    // below, is Shopping.txt, the first pending row.
    const Row rows[] = {
        {Report("\\My Documents\\Notes", "Meeting 2024-05-02.txt", engine::ckCopyToCE),
         dialogs::kDetailDone},
        {Report("\\My Documents\\Notes", "Ideas.md", engine::ckCopyToCE), dialogs::kDetailDone},
        {Report("\\My Documents\\Notes", "Sketch.png", engine::ckConvertToCE),
         dialogs::kDetailFailed},
        {Report("\\My Documents\\Notes", "Old list.txt", engine::ckDeleteCE),
         dialogs::kDetailDone},
        {Report("\\My Documents\\Notes", "Shopping.txt", engine::ckCopyToCE),
         dialogs::kDetailPending},
        {Report("\\My Documents\\Notes", "Trips", engine::ckMakeDirCE),
         dialogs::kDetailPending},
    };
    for (const Row& row : rows) {
        // The index AddRow returns is what the marks refer to; pending rows get no mark and stay
        // as they were added.
        const int index = form.AddRow(row.Report, nullptr, dialogs::StickAt::None);
        if (row.State == dialogs::kDetailDone)
            form.MarkDone(index);
        else if (row.State == dialogs::kDetailFailed)
            form.MarkFailed(index);
    }
    // The run's current item.
    form.SelectRow(4);
    Settle();
    const bool saved = Save(form, QStringLiteral("dialog-detail-view.png"));
    form.hide();
    return saved ? 0 : 1;
}

int DialogShots::PauseQuestion()
{
    engine::PauseAnswer answer;
    answer.DialogOpen = true;
    dialogs::TPauseForm form("Notes", 3, answer, nullptr);
    form.move(40, 40);
    // Ask has to return with the question still open, since the picture is taken after it.
    form.Ask();
    Settle();
    const bool saved = Save(form, QStringLiteral("dialog-pause-question.png"));
    form.hide();
    return saved ? 0 : 1;
}

} // namespace tervane::screenshots
