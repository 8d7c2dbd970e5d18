// A read-only window of the program's own for a help page or a text file, for desktops where
// nothing opens them.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace tervane::app {

class PageViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit PageViewer(QWidget* parent = nullptr);

    // An HTML page (following a page that only forwards to another) at its anchor, or any
    // other file as plain text. False when the file cannot be read.
    bool Show(const QUrl& url);
    QTextBrowser& Browser() { return *m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace tervane::app
