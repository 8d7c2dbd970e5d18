// Opens with the desktop when it can; a file it cannot open is shown in the program's own
// viewer, so that help and logs never fail silently.
#pragma once

#include "app/aux_services.h"
#include "app/page_viewer.h"

#include <QPointer>

class QWidget;

namespace tervane::app {

class FallbackUrlOpener final : public UrlOpener
{
public:
    // primary: the desktop's opener. owner: the viewer's owner window (may be null).
    FallbackUrlOpener(UrlOpener& primary, QWidget* owner);

    bool Open(const QUrl& url) override;
    // The viewer last opened, for tests; null when none is open.
    PageViewer* Viewer() const { return m_viewer; }

private:
    UrlOpener& m_primary;
    QWidget* m_owner;
    QPointer<PageViewer> m_viewer;
};

} // namespace tervane::app
