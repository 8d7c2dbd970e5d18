// The translations a language needs, installed for the program's life: the dialogs', the
// forms' and Qt's own (standard buttons and dialogs).
#pragma once

#include "app/language.h"

#include <QTranslator>

namespace tervane::app {

class ProgramTranslations final
{
public:
    explicit ProgramTranslations(const LanguageChoice& language);
    ~ProgramTranslations();
    ProgramTranslations(const ProgramTranslations&) = delete;
    ProgramTranslations& operator=(const ProgramTranslations&) = delete;

    // Qt's own Japanese texts were found and installed.
    bool QtTranslated() const { return m_qtInstalled; }

private:
    QTranslator m_dialogs;
    QTranslator m_forms;
    QTranslator m_qt;
    bool m_qtInstalled = false;
};

} // namespace tervane::app
