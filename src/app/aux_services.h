// What the auxiliary commands ask of the desktop: opening a file or folder in the user's
// associated application, and choosing where a shortcut is saved. Tests answer both.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace tervane::app {

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Does not wait for the application; false when none could be started.
    virtual bool Open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener
{
public:
    bool Open(const QUrl& url) override;
};

struct SaveFileRequest
{
    QString Title;
    QString Folder;        // where the dialog opens
    QString FileName;      // proposed name
    QString DefaultSuffix; // without the dot
    QString Filter;        // Qt filter text
};

class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    // Asks before replacing an existing file; the empty text when the user cancelled.
    virtual QString Choose(QWidget* owner, const SaveFileRequest& request) = 0;
};

class DialogSaveFileChooser final : public SaveFileChooser
{
public:
    QString Choose(QWidget* owner, const SaveFileRequest& request) override;
};

} // namespace tervane::app
