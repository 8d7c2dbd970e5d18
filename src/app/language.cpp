/*
 * Settles the program's language in one place: a forced choice on the command line wins over the
 * user's language id, and the result selects the dialog translation. The help source is copied
 * separately, by a flag the caller passes in.
 */
#include "app/language.h"

#include "app/command_line.h"
#include "common/messages.h"
#include "common/path_names.h"

#include <filesystem>
#include <system_error>

namespace tervane::app {

LanguageChoice ChooseLanguage(const CommandLine& commandLine, int userLanguageId)
{
    LanguageChoice choice;
    // English is tested first, so it wins when both words are given. It needs only the message
    // language, because both Japanese flags start false.
    if (commandLine.Has(kWordEnglish)) {
        choice.MessageLanguage = 0;
    } else if (commandLine.Has(kWordJapanese)) {
        choice.MessageLanguage = common::kLanguageJapanese;
        choice.JapaneseForms = true;
        choice.JapaneseHelp = true;
    } else {
        choice.MessageLanguage = userLanguageId;
        choice.JapaneseForms = userLanguageId == common::kLanguageJapanese;
        choice.JapaneseHelp = choice.JapaneseForms;
    }
    return choice;
}

const char* DialogTranslation(const LanguageChoice& choice)
{
    return choice.JapaneseForms ? ":/i18n/tervane_dialogs_ja.qm" : ":/i18n/tervane_dialogs_en.qm";
}

void PrepareHelpFile(const std::string& programFolder, const std::string& dataDir, bool japanese)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(programFolder) /
                            (japanese ? kHelpSourceJapanese : kHelpSourceEnglish);
    const fs::path target = fs::path(common::IncludeTrailingPcSeparator(dataDir) + kHelpFileName);
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        return;
    const auto sourceSize = fs::file_size(source, error);
    if (error)
        return;
    // For a missing target this call sets the error, so the size comparison is skipped and the
    // copy goes ahead.
    const auto targetSize = fs::file_size(target, error);
    if (!error && targetSize == sourceSize)
        return;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

} // namespace tervane::app
