#include "common/messages.h"

#include "common/message_table.h"

#include <algorithm>
#include <atomic>

namespace tervane::common {

namespace {

enum class Language : int { Unset, English, Japanese };

// The table itself is constant data; filling it only picks the column, so readers on any thread
// need nothing more than this atomic.
std::atomic<Language> g_language{Language::Unset};

Language LanguageOf(int languageId)
{
    return languageId == kLanguageJapanese ? Language::Japanese : Language::English;
}

} // namespace

void ResourceInit(int languageId)
{
    g_language.store(LanguageOf(languageId), std::memory_order_release);
}

int UserLanguageId()
{
    return UserLanguageId(ProcessEnv);
}

int UserLanguageId(const EnvLookup& lookup)
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = EnvValue(lookup, name);
        if (value.empty())
            continue;
        return value.starts_with("ja") ? kLanguageJapanese : kLanguageEnglish;
    }
    return kLanguageEnglish;
}

std::string GetStr(int number)
{
    Language language = g_language.load(std::memory_order_acquire);
    if (language == Language::Unset) {
        // Only the first caller fills; a ResourceInit that got there first is kept.
        Language expected = Language::Unset;
        const Language wanted = LanguageOf(UserLanguageId());
        g_language.compare_exchange_strong(expected, wanted, std::memory_order_acq_rel);
        language = g_language.load(std::memory_order_acquire);
    }

    const auto rows = MessageRows();
    const auto it = std::lower_bound(rows.begin(), rows.end(), number,
                                     [](const MessageRow& row, int n) { return row.Number < n; });
    if (it == rows.end() || it->Number != number)
        return {};
    return language == Language::Japanese ? it->Japanese : it->English;
}

} // namespace tervane::common
