// Opens with the desktop when it can; a file it cannot open, at once or when its opener fails
// afterwards, is shown in the program's own viewer, and a folder it cannot open is reported, so
// that help, logs and folders never fail silently. The viewer opens in front of the window that
// asked, also a modal dialog.
#pragma once

#include "app/aux_services.h"
#include "app/page_viewer.h"

#include <QPointer>

class QWidget;

namespace tervane::app {

class MessageBoxes;

class FallbackUrlOpener final : public UrlOpener
{
public:
    // primary: the desktop's opener. owner: the window that asks when no other is active (may
    // be null).
    FallbackUrlOpener(UrlOpener& primary, MessageBoxes& boxes, QWidget* owner);

    bool Open(const QUrl& url) override;
    // The viewer last opened, for tests; null when none is open.
    PageViewer* Viewer() const { return m_viewer; }

private:
    bool ShowOwn(const QUrl& url);
    QWidget* AskingWindow() const;

    UrlOpener& m_primary;
    MessageBoxes& m_boxes;
    QWidget* m_owner;
    QPointer<PageViewer> m_viewer;
};

} // namespace tervane::app
