/*
 * Turns a context number into the address of a local page and hands it to the opener. The disk is
 * checked on each request, so pages added while the program runs are found.
 */
#include "app/help_pages.h"

#include "app/aux_services.h"

#include <QDir>
#include <QFileInfo>

namespace tervane::app {

QString DefaultHelpFolder(const QString& programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/tervane/help"));
}

HelpPages::HelpPages(QString folder, bool japanese, UrlOpener& opener)
    : m_folder(std::move(folder)), m_japanese(japanese), m_opener(opener)
{
}

QString HelpPages::LanguageFolder() const
{
    const QString japanese = m_folder + QStringLiteral("/ja");
    // The index page decides for the whole language: a topic missing from an existing "ja" folder
    // yields no page, not the English one.
    if (m_japanese && QFileInfo(japanese + QStringLiteral("/index.html")).isFile())
        return japanese;
    return m_folder + QStringLiteral("/en");
}

QUrl HelpPages::TopicUrl(int context) const
{
    const QString page = LanguageFolder() + QStringLiteral("/context-%1.html").arg(context);
    if (!QFileInfo(page).isFile())
        return {};
    return QUrl::fromLocalFile(page);
}

bool HelpPages::Show(int context)
{
    const QUrl url = TopicUrl(context);
    return !url.isEmpty() && m_opener.Open(url);
}

} // namespace tervane::app
