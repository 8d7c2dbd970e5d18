// The last run of one job, on request: when it ended, how many items were copied, converted,
// deleted and failed (and conflicts), and each item with its result, the failures alone when
// asked.
#pragma once

#include "storage/run_report.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace tervane::app {

class RunReportWindow final : public QDialog
{
    Q_OBJECT

public:
    // sessionLogPath, when given, adds a button to the job's lines of the session log.
    RunReportWindow(const QString& jobName, storage::JobRunReport report,
                    const QString& sessionLogPath = {}, QWidget* parent = nullptr);

    QLabel& Summary() { return *m_summary; }
    QCheckBox& FailuresOnly() { return *m_failuresOnly; }
    QTreeWidget& Items() { return *m_items; }

private:
    void Fill();

    storage::JobRunReport m_report;
    QLabel* m_summary = nullptr;
    QCheckBox* m_failuresOnly = nullptr;
    QTreeWidget* m_items = nullptr;
};

} // namespace tervane::app
