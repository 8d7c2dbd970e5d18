/*
 * Turns each question into a modal window on the stack, runs it and reduces the outcome to a small
 * value: an answer, a side code, or true with an output argument filled. Output arguments are
 * written after acceptance only, so a cancelled call leaves the caller's variable as it was. The
 * object holds no state; it passes itself to the line edit and the device browser, so that they
 * can raise their own questions through the same interface.
 */
#include "dialogs/dialog_prompts.h"

#include "dialogs/dialog_look.h"
#include "dialogs/folder_sel_form.h"
#include "dialogs/message_text.h"
#include "dialogs/one_line_edit_form.h"
#include "dialogs/select_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tervane::dialogs {

PromptAnswer QtDialogPrompts::Message(QWidget* parent, const QString& caption,
                                      const QString& text, PromptIcon icon,
                                      PromptButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    box.setText(text);
    // May come before the buttons: the keeper acts again on show and strips the icons from buttons
    // added below.
    KeepDialogLook(box);
    switch (icon) {
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == PromptButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Esc and the close box count as Cancel. Without a Cancel button Qt takes the lone Ok as
        // the escape button, so closing that box answers Ok.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}

bool QtDialogPrompts::PickPcFolder(QWidget* parent, const QString& caption, const QString& root,
                                   const QString& preselect, QString& chosen)
{
    QFileDialog dialog(parent, caption);
    KeepDialogLook(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(preselect.isEmpty() ? root : preselect);
    // An accepted dialog without a selection counts as cancelled, which keeps constFirst off an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles().constFirst();
    return true;
}

bool QtDialogPrompts::EditLine(QWidget* parent, const QString& caption, OneLineMode mode,
                               QString& text)
{
    TOneLineEditForm form(*this, caption, mode, text, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    text = form.Text();
    return true;
}

int QtDialogPrompts::AskFolderSide(QWidget* parent, bool deviceConnected)
{
    TSelectForm form(deviceConnected, parent);
    const int result = form.exec();
    // Lets 101 and 102 through; a rejected form gives 0, and another code becomes 0 as well.
    return result == kSelectPc || result == kSelectCe ? result : 0;
}

bool QtDialogPrompts::BrowseDevice(QWidget* parent, device::TRapiFunc& rapi,
                                   const std::string& root, const std::string& initialPath,
                                   std::string& chosen)
{
    TFolderSelForm form(rapi, *this, parent);
    // Both must be set before exec: the form reads them once, after it is first shown.
    form.SetRoot(root);
    form.SetInitialPath(initialPath);
    if (form.exec() != QDialog::Accepted)
        return false;
    chosen = form.SelectedPath();
    return true;
}

} // namespace tervane::dialogs
