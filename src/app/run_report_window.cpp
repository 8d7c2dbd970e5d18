/*
 * Shows a finished job's report as one summary line above a list of its items. The constructor
 * takes over the report, builds the widgets and calls Fill, and each change of the check box calls
 * Fill again to rebuild the rows from m_report. The summary uses the report's own counts, so the
 * filter never changes it.
 */
#include "app/run_report_window.h"

#include "app/message_text.h"
#include "app/session_log_viewer.h"
#include "app/status_look.h"
#include "dialogs/dialog_look.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tervane::app {

namespace {

QString ActionText(storage::ReportAction action)
{
    // There is no default label, so a compiler that checks enum switches can point out an action
    // added later; a value not listed still reads as Other.
    switch (action) {
    case storage::ReportAction::Copied:
        return RunReportWindow::tr("Copied");
    case storage::ReportAction::Converted:
        return RunReportWindow::tr("Converted");
    case storage::ReportAction::Deleted:
        return RunReportWindow::tr("Deleted");
    case storage::ReportAction::Other:
        break;
    }
    return RunReportWindow::tr("Other");
}

} // namespace

RunReportWindow::RunReportWindow(const QString& jobName, storage::JobRunReport report,
                                 const QString& sessionLogPath, QWidget* parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("RunReportWindow"));
    setWindowTitle(tr("Last Run - %1").arg(jobName));
    dialogs::KeepDialogLook(*this);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("lbSummary"));
    // Without this the label would guess from the text whether it is markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    // Each arg call fills the lowest marker still left, so the calls must keep the order of the
    // numbers.
    m_summary->setText(tr("Ended %1: %2 copied, %3 converted, %4 deleted, %5 failed, %6 conflicts.")
                           .arg(ToQ(m_report.Finished).trimmed())
                           .arg(m_report.Copied)
                           .arg(m_report.Converted)
                           .arg(m_report.Deleted)
                           .arg(m_report.Failed)
                           .arg(m_report.Conflicts));
    m_failuresOnly = new QCheckBox(tr("&Failures only"));
    m_failuresOnly->setObjectName(QStringLiteral("cbFailuresOnly"));
    m_items = new QTreeWidget;
    m_items->setObjectName(QStringLiteral("lvItems"));
    m_items->setAccessibleName(tr("Items of the last run"));
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({tr("Result"), tr("Action"), tr("Item"), tr("Detail")});
    m_items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (!sessionLogPath.isEmpty()) {
        QPushButton* log = buttons->addButton(tr("Session &Log..."), QDialogButtonBox::ActionRole);
        log->setObjectName(QStringLiteral("btSessionLog"));
        connect(log, &QPushButton::clicked, this, [this, sessionLogPath, jobName] {
            auto* viewer = new SessionLogViewer(this);
            // A log that cannot be loaded opens no window; a loaded one belongs to this dialog and
            // goes with it at the latest.
            if (!viewer->Load(sessionLogPath, jobName)) {
                delete viewer;
                return;
            }
            viewer->show();
        });
    }
    connect(m_failuresOnly, &QCheckBox::toggled, this, &RunReportWindow::Fill);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_failuresOnly);
    layout->addWidget(m_items, 1);
    layout->addWidget(buttons);
    resize(720, 420);
    // The box starts unticked and sends no signal for that, so the first fill is made here.
    Fill();
}

void RunReportWindow::Fill()
{
    m_items->clear();
    const QColor red = ReadableRed(m_items->palette());
    for (const storage::ReportItem& item : m_report.Items) {
        if (m_failuresOnly->isChecked() && !item.Failed)
            continue;
        // The tree given as parent takes the row in and owns it; the clear() of the next fill
        // frees it.
        auto* row = new QTreeWidgetItem(m_items, {item.Failed ? tr("Failed") : tr("Done"),
                                                  ActionText(item.Action), ToQ(item.Path),
                                                  ToQ(item.Result)});
        if (item.Failed)
            row->setForeground(0, red);
    }
}

} // namespace tervane::app
