// The language of the program's texts: the user's, or the one "res:enu" / "res:jp" forces.
// Messages, the forms' translation and the help file follow it.
#pragma once

#include <string>

namespace tervane::app {

class CommandLine;

struct LanguageChoice
{
    // For common::ResourceInit: 1041 Japanese, anything else English.
    int MessageLanguage = 0;
    // The forms are translated into Japanese (their built-in texts are English).
    bool JapaneseForms = false;
    // The help source copied into the data directory is the Japanese one.
    bool JapaneseHelp = false;
};

LanguageChoice ChooseLanguage(const CommandLine& commandLine, int userLanguageId);

// The dialogs' translation in the program's resources: Japanese with Japanese forms, else
// English.
const char* DialogTranslation(const LanguageChoice& choice);

inline constexpr const char* kHelpFileName = "TervaneHelp.chm";
inline constexpr const char* kHelpSourceEnglish = "TervaneHelp.enu";
inline constexpr const char* kHelpSourceJapanese = "TervaneHelp.jp";

// Copies the help source beside the program over the data directory's help file when that is
// missing or differs in size. A missing source leaves the help file alone.
void PrepareHelpFile(const std::string& programFolder, const std::string& dataDir,
                     bool japanese);

} // namespace tervane::app
