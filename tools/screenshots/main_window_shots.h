// Pictures of the main window over the demo device: during a run (stream bar, detail view
// beside it), the error-log viewer of a job, and the window in Japanese.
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

private:
    QString m_outputDir;
    QString m_dataDir;
    QString m_binDir;
};

} // namespace tervane::screenshots
