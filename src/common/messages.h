// The numbered message table, in English and Japanese (UTF-8).
#pragma once

#include <string>

namespace tervane::common {

constexpr int kLanguageJapanese = 1041;

// Chooses the language of GetStr: 1041 Japanese, anything else English.
void ResourceInit(int languageId);

// The language the user's environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; "ja*"
// means Japanese).
int UserLanguageId();

// The text of a numbered message; the empty text for an unknown number. Fills the table from
// the user's language on first use. Safe for concurrent readers once filled.
std::string GetStr(int number);

} // namespace tervane::common
