/*
 * Loads up to three translators and keeps them installed as long as the object lives. It needs an
 * existing application object. Qt asks the translator installed last first, so the order here is
 * also the order of precedence.
 */
#include "app/program_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tervane::app {

ProgramTranslations::ProgramTranslations(const LanguageChoice& language)
{
    // The dialogs' built-in captions are Korean, so they are translated in either language.
    if (m_dialogs.load(QString::fromUtf8(DialogTranslation(language))))
        QCoreApplication::installTranslator(&m_dialogs);
    if (!language.JapaneseForms)
        return;
    if (m_forms.load(QStringLiteral(":/i18n/tervane_ja.qm")))
        QCoreApplication::installTranslator(&m_forms);
    m_qtInstalled = m_qt.load(QStringLiteral("qtbase_ja"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                    QCoreApplication::installTranslator(&m_qt);
}

// A translator that was never installed is simply not found, so no flags are needed here.
ProgramTranslations::~ProgramTranslations()
{
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_forms);
    QCoreApplication::removeTranslator(&m_dialogs);
}

} // namespace tervane::app
