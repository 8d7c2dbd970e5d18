// What the auxiliary commands ask of the desktop: opening a file or folder in the user's
// associated application, and choosing where a shortcut is saved. Tests answer both.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tervane::app {

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Does not wait for the application; false when none could be started.
    virtual bool Open(const QUrl& url) = 0;
    // Told when an opener that started reports afterwards that it could not open url (a
    // desktop without an application for the file).
    void SetLateFailureHandler(std::function<void(const QUrl&)> handler)
    {
        m_lateFailure = std::move(handler);
    }

protected:
    void ReportLateFailure(const QUrl& url)
    {
        if (m_lateFailure)
            m_lateFailure(url);
    }

private:
    std::function<void(const QUrl&)> m_lateFailure;
};

// The desktop's opener program (xdg-open), judged by its exit status: it ends with a failure
// when the desktop has nothing to open the file with.
class DesktopUrlOpener final : public UrlOpener
{
public:
    explicit DesktopUrlOpener(QString program = QStringLiteral("xdg-open"));
    bool Open(const QUrl& url) override;

private:
    QString m_program;
    QObject m_context;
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
