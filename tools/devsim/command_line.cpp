/*
 * Splits a command line in one pass over its characters, using one flag for an open quote and
 * another for a word that has begun.
 */
#include "devsim/command_line.h"

namespace tervane::devsim {

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        // Tested before the plain quote, so that an escaped quote is kept as text and does not
        // switch the quoted state.
        if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
            word += '"';
            inWord = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            // The flag decides, not the length of word: "" sets it and gives an empty word, while
            // a run of blanks adds nothing.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it. A quote left open ends here too, with its text kept.
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace tervane::devsim
