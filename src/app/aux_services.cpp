/*
 * Passes URLs to the desktop's associated application and asks for a save path with a modal file
 * dialog, giving back an empty string when none was chosen.
 */
#include "app/aux_services.h"

#include "dialogs/dialog_look.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>

namespace tervane::app {

bool DesktopUrlOpener::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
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
