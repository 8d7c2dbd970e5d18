// Every message box, folder picker and small side question the dialogs raise goes through
// DialogPrompts, so that tests answer them instead of a user.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::dialogs {

enum class PromptIcon
{
    None, // the plain message dialog: the program's title, no icon
    Information,
    Warning,
    Error,
    Question,
};

enum class PromptButtons
{
    Ok,
    OkCancel,
};

enum class PromptAnswer
{
    Ok,
    Cancel, // also when the box was closed
};

// What the one-line edit accepts (see TOneLineEditForm).
enum class OneLineMode
{
    File,
    Folder,
};

// The side question of the job editor: which side to pick an excluded folder on.
inline constexpr int kSelectPc = 101;
inline constexpr int kSelectCe = 102;

class DialogPrompts
{
public:
    virtual ~DialogPrompts() = default;

    // A modal message box. An empty caption with PromptIcon::None is the plain message dialog.
    virtual PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                                 PromptIcon icon, PromptButtons buttons = PromptButtons::Ok) = 0;

    // The PC folder picker, rooted at root (empty: the whole file system) with preselect chosen
    // when it is not empty. False when the user cancelled.
    virtual bool PickPcFolder(QWidget* parent, const QString& caption, const QString& root,
                              const QString& preselect, QString& chosen) = 0;

    // The one-line edit, prefilled with text; text receives what the user confirmed. False on
    // Cancel.
    virtual bool EditLine(QWidget* parent, const QString& caption, OneLineMode mode,
                          QString& text) = 0;

    // The side question (TSelectForm): kSelectPc, kSelectCe, or 0 when the user gave none.
    virtual int AskFolderSide(QWidget* parent, bool deviceConnected) = 0;

    // The device folder browser (TFolderSelForm) rooted at root ("\" for the whole device),
    // selecting initialPath first when it is not empty. False on Cancel.
    virtual bool BrowseDevice(QWidget* parent, device::TRapiFunc& rapi, const std::string& root,
                              const std::string& initialPath, std::string& chosen) = 0;
};

// The real windows: QMessageBox, QFileDialog and the program's own dialogs.
class QtDialogPrompts final : public DialogPrompts
{
public:
    PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                         PromptIcon icon, PromptButtons buttons = PromptButtons::Ok) override;
    bool PickPcFolder(QWidget* parent, const QString& caption, const QString& root,
                      const QString& preselect, QString& chosen) override;
    bool EditLine(QWidget* parent, const QString& caption, OneLineMode mode,
                  QString& text) override;
    int AskFolderSide(QWidget* parent, bool deviceConnected) override;
    bool BrowseDevice(QWidget* parent, device::TRapiFunc& rapi, const std::string& root,
                      const std::string& initialPath, std::string& chosen) override;
};

} // namespace tervane::dialogs
