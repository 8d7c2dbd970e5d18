// The program's help: HTML pages shipped with the program, one page per language, with one
// anchor per context number. A request opens the topic in the user's browser; without the pages
// a request does nothing.
#pragma once

#include <QString>
#include <QUrl>

namespace tervane::app {

class UrlOpener;

// Context numbers of the windows' help requests.
inline constexpr int kHelpMainWindow = 2;
inline constexpr int kHelpOptionsMain = 14;
inline constexpr int kHelpOptionsView = 16;
inline constexpr int kHelpJobMain = 20;
inline constexpr int kHelpJobAction = 22;
inline constexpr int kHelpJobExceptions = 24;
inline constexpr int kHelpJobDeleting = 26;
inline constexpr int kHelpJobConvert = 28;

// Where an installed program (and the build) keeps the pages: "../share/tervane/help" from
// the program's folder.
QString DefaultHelpFolder(const QString& programFolder);

class HelpPages final
{
public:
    // folder holds "en/" and "ja/"; japanese picks the Japanese pages when they exist.
    HelpPages(QString folder, bool japanese, UrlOpener& opener);

    // The page of a context number: a small page that leads to the topic's anchor, so that
    // any opener keeps the anchor. Empty when the pages are missing.
    QUrl TopicUrl(int context) const;
    // False when nothing was opened.
    bool Show(int context);

private:
    QString LanguageFolder() const;

    QString m_folder;
    bool m_japanese;
    UrlOpener& m_opener;
};

} // namespace tervane::app
