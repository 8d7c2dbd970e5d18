#include "app/fallback_url_opener.h"

#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/page_viewer.h"
#include "app/session_log_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tervane::app {

FallbackUrlOpener::FallbackUrlOpener(UrlOpener& primary, MessageBoxes& boxes, QWidget* owner)
    : m_primary(primary), m_boxes(boxes), m_owner(owner)
{
    m_primary.SetLateFailureHandler([this](const QUrl& url) { ShowOwn(url); });
}

bool FallbackUrlOpener::Open(const QUrl& url)
{
    return m_primary.Open(url) || ShowOwn(url);
}

QWidget* FallbackUrlOpener::AskingWindow() const
{
    // A modal dialog blocks every window but its own children: the viewer must be one of them.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != m_viewer)
        return active;
    return m_owner;
}

bool FallbackUrlOpener::ShowOwn(const QUrl& url)
{
    QWidget* asking = AskingWindow();
    const QFileInfo target(url.toLocalFile());
    if (!url.isLocalFile() || !target.isFile()) {
        // Folders need a file manager; only files can be shown here.
        m_boxes.Show(asking, ErrorCaption(),
                     QObject::tr("No program of this desktop opens %1.")
                         .arg(url.isLocalFile() ? url.toLocalFile() : url.toString()),
                     BoxIcon::Error, BoxButtons::Ok);
        return false;
    }
    // The session log has a viewer of its own: at its newest session, with filters.
    if (target.suffix() == QLatin1String("log")) {
        auto* log = new SessionLogViewer(asking);
        if (!log->Load(target.filePath())) {
            delete log;
            return false;
        }
        log->show();
        log->raise();
        log->activateWindow();
        return true;
    }
    if (!m_viewer)
        m_viewer = new PageViewer(asking);
    else if (m_viewer->parentWidget() != asking)
        m_viewer->setParent(asking, m_viewer->windowFlags());
    // On the asking window's screen, over that window, never off the screen.
    const QScreen* screen = asking != nullptr ? asking->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        QRect place(QPoint(), m_viewer->size().boundedTo(area.size()));
        place.moveCenter(asking != nullptr ? asking->frameGeometry().center() : area.center());
        place.moveLeft(std::clamp(place.left(), area.left(), area.right() - place.width() + 1));
        place.moveTop(std::clamp(place.top(), area.top(), area.bottom() - place.height() + 1));
        m_viewer->setGeometry(place);
    }
    return m_viewer->Show(url);
}

} // namespace tervane::app
