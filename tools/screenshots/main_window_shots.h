// Pictures of the main window over the demo device: during a run (stream bar, detail view
// beside it), the last run's report, a large copy in progress, the error-log viewer of a job,
// and the window in Japanese and under a dark palette.
#pragma once

#include <QString>

namespace tervane::screenshots {

class MainWindowShots final
{
public:
    // dataDir ends with '/' and holds the demo job; binDir holds the program and its library.
    MainWindowShots(QString outputDir, QString dataDir, QString binDir);

    // Each returns the number of pictures that could not be saved.
    int Running();
    int ErrorLog();
    int Japanese();
    int Options();
    int TrayMenu();
    // After Running: the demo job's last run report.
    int RunReport();
    // One large file being copied: the run bar by bytes, its speed and time left.
    int LargeCopy();
    // The window under a dark palette.
    int DarkPalette();

private:
    QString m_outputDir;
    QString m_dataDir;
    QString m_binDir;
};

} // namespace tervane::screenshots
