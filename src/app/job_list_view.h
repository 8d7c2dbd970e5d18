// The job list of the main window: one row per job of the shown device with four columns -
// name (with a picture for the sync timing), direction (HTML naming an arrow picture), one-way
// mode and status (HTML, possibly a red link to the job's error log).
#pragma once

#include "storage/job_file.h"

#include <QTreeWidget>

#include <array>
#include <string>
#include <vector>

namespace tervane::app {

class HtmlItemDelegate;

enum JobColumn
{
    kColumnName = 0,
    kColumnPath = 1,
    kColumnMode = 2,
    kColumnStatus = 3,
    kColumnCount = 4,
};

// What a row shows besides its status.
struct JobRowData
{
    std::string Name;
    int SyncTiming = 0;
    int Path = 0;
    int OnewayMode = -1; // used for one-way directions only
};

// "<IMG src=\"ARROW_R\"></>" and its kin.
QString DirectionHtml(int path);
// "Sync", "Copy", "Move" for a one-way job, else "-".
QString ModeText(int path, int onewayMode);

class JobListView final : public QTreeWidget
{
    Q_OBJECT

public:
    explicit JobListView(QWidget* parent = nullptr);

    // Replaces every row, in the given order.
    void SetJobs(const std::vector<storage::JobData>& jobs);

    int RowCount() const;
    // A row with empty cells at the end; returns its position.
    int AddEmptyRow();
    void RemoveRow(int row);
    // Caption, picture, direction and mode; the status cell is left as it is.
    void FillRow(int row, const JobRowData& data);

    std::string Caption(int row) const;
    std::vector<std::string> Captions() const;
    QString CellText(int row, int column) const;
    void SetStatus(int row, const QString& status);
    // The status cell ends in a "Report" link to the job's last run report.
    void SetReportAvailable(int row, bool available);
    bool ReportAvailable(int row) const;
    int Timing(int row) const;
    // Some row has sync timing 0.
    bool AnyPeriodicJob() const;

    // Positions of the selected rows, in list order.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const;
    // Selects row alone, focuses it and scrolls it into view.
    void SelectOnly(int row);
    void SetRowSelected(int row, bool selected);
    void FocusRow(int row);
    // Exchanges the captions, cells and pictures of two rows.
    void SwapRows(int first, int second);

    std::array<int, kColumnCount> ColumnWidths() const;
    void SetColumnWidths(const std::array<int, kColumnCount>& widths);

    HtmlItemDelegate& Delegate() { return *m_delegate; }

Q_SIGNALS:
    // The user clicked the link in a row's status.
    void errorLinkClicked(int row);
    // The user clicked the "Report" link of a row's status.
    void reportLinkClicked(int row);

private:
    QTreeWidgetItem* Row(int row) const;

    HtmlItemDelegate* m_delegate;
};

} // namespace tervane::app
