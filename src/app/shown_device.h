// The device whose jobs the main window shows: its name in the status area, its folder of the
// data directory and its jobs in the job list. "-" while none is shown.
#pragma once

#include "storage/datadir.h"

#include <QObject>

#include <string>

class QLabel;
class QWidget;

namespace tervane::app {

class JobListView;
class MessageBoxes;

class ShownDevice final : public QObject
{
    Q_OBJECT

public:
    ShownDevice(storage::DataDir& dataDir, JobListView& jobList, QLabel& deviceLabel,
                MessageBoxes& boxes, QWidget& window);

    const std::string& Name() const { return m_name; }
    bool Has() const;
    // The device's folder of the data directory.
    std::string Folder() const;

    // Makes deviceName shown (its folder and marker are created) and lists its jobs. False when
    // the folder cannot be prepared: message 1001 has been shown and cannotGoOn is signalled.
    bool Load(const std::string& deviceName);
    void Reload();
    // No device is shown any more ("-", empty list), e.g. after its records were deleted.
    void Clear();

    bool AnyPeriodicJob() const { return m_anyPeriodicJob; }
    void RecomputeAnyPeriodicJob();
    // Writes each row's position into its job file as Index.
    void SaveJobOrder();

Q_SIGNALS:
    // A device's jobs are listed (or the list emptied).
    void jobsListed();
    void cannotGoOn();

private:
    storage::DataDir& m_dataDir;
    JobListView& m_jobList;
    QLabel& m_deviceLabel;
    MessageBoxes& m_boxes;
    QWidget& m_window;
    std::string m_name = storage::kNoDeviceName;
    bool m_anyPeriodicJob = false;
};

} // namespace tervane::app
