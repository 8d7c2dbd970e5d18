// The numbered message table, in English and Japanese (UTF-8).
#pragma once

#include "common/environment.h"

#include <string>

namespace tervane::common {

constexpr int kLanguageJapanese = 1041;
constexpr int kLanguageEnglish = 1033;

// Chooses the language of GetStr: 1041 Japanese, anything else English.
void ResourceInit(int languageId);

// The language the user's environment asks for: the first non-empty of LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG; "ja*" means Japanese (1041), anything else English (1033).
int UserLanguageId();
int UserLanguageId(const EnvLookup& lookup);

// The text of a numbered message; the empty text for an unknown number. Fills the table from
// the user's language on first use. Safe for concurrent readers once filled.
std::string GetStr(int number);

} // namespace tervane::common
