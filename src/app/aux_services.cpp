#include "app/aux_services.h"

#include "dialogs/dialog_look.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

namespace tervane::app {

namespace {

constexpr int kStartWaitMs = 5000;

} // namespace

DesktopUrlOpener::DesktopUrlOpener(QString program) : m_program(std::move(program)) {}

bool DesktopUrlOpener::Open(const QUrl& url)
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty())
        return false;
    // Without a parent, and never deleted while it runs: on a plain desktop the opener waits
    // for the application it started, which must outlive the program.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(
        {url.isLocalFile() && !url.hasFragment() ? url.toLocalFile() : url.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // Heard only while this opener lives.
    QObject::connect(process, &QProcess::finished, &m_context,
                     [this, url](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             ReportLateFailure(url);
                     });
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        delete process;
        return false;
    }
    return true;
}

QString DialogSaveFileChooser::Choose(QWidget* owner, const SaveFileRequest& request)
{
    QFileDialog dialog(owner, request.Title, request.Folder, request.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    // The shortcut file itself is chosen, never the file it points at.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setSizeGripEnabled(true);
    dialogs::KeepDialogLook(dialog);
    // The name is joined to the folder, so "/home/u/Desktop" and "Job.desktop" preselect
    // "/home/u/Desktop/Job.desktop" whatever the current directory is.
    if (!request.FileName.isEmpty())
        dialog.selectFile(QDir(request.Folder).filePath(request.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tervane::app
