#include "app/fallback_url_opener.h"

#include "app/page_viewer.h"

#include <QFileInfo>

namespace tervane::app {

FallbackUrlOpener::FallbackUrlOpener(UrlOpener& primary, QWidget* owner)
    : m_primary(primary), m_owner(owner)
{
}

bool FallbackUrlOpener::Open(const QUrl& url)
{
    if (m_primary.Open(url))
        return true;
    // Folders need a file manager; only files can be shown here.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return false;
    if (!m_viewer)
        m_viewer = new PageViewer(m_owner);
    return m_viewer->Show(url);
}

} // namespace tervane::app
