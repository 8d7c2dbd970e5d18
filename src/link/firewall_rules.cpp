/*
 * Searches a printed ruleset line by line for whatever stops a port, keeping track of the chain it
 * is in. A drop or reject rule naming the port ends the search at once with its text. An input
 * chain that drops by default is only remembered, and is returned after the whole text has been
 * read without such a rule.
 */
#include "link/firewall_rules.h"

#include <regex>
#include <sstream>

namespace tervane::link {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool HasWord(const std::string& line, const std::string& word)
{
    // The neighbours must not be lower-case letters or underscores, so "accept" is not found in
    // "accepted". The word goes into the pattern unescaped and must hold no regex signs.
    return std::regex_search(line, std::regex("(^|[^a-z_])" + word + "($|[^a-z_])"));
}

// "dport 990" or "dport { 80, 990 }", also as a range that holds it.
bool NamesPort(const std::string& line, int port)
{
    static const std::regex single(R"(dport\s+(\d+)(-(\d+))?)");
    static const std::regex set(R"(dport\s+\{([^}]*)\})");
    std::smatch match;
    const auto holds = [port](int low, int high) { return low <= port && port <= high; };
    for (auto it = std::sregex_iterator(line.begin(), line.end(), single);
         it != std::sregex_iterator(); ++it) {
        // Group 3 is the end of a range: "dport 900-1000" gives 900 and 1000, which holds 990. A
        // lone port is a range of one.
        const int low = std::stoi((*it)[1]);
        const int high = (*it)[3].matched ? std::stoi((*it)[3]) : low;
        if (holds(low, high))
            return true;
    }
    if (std::regex_search(line, match, set)) {
        static const std::regex item(R"((\d+)(-(\d+))?)");
        const std::string items = match[1];
        for (auto it = std::sregex_iterator(items.begin(), items.end(), item);
             it != std::sregex_iterator(); ++it) {
            const int low = std::stoi((*it)[1]);
            const int high = (*it)[3].matched ? std::stoi((*it)[3]) : low;
            if (holds(low, high))
                return true;
        }
    }
    return false;
}

} // namespace

std::string FindBlockingRule(const std::string& ruleset, int port, const std::string& interface)
{
    std::istringstream lines(ruleset);
    std::string line;
    std::string chain;
    bool dropsByDefault = false;
    bool accepted = false;
    std::string defaultDrop;
    while (std::getline(lines, line)) {
        const std::string text = Trimmed(line);
        if (text.rfind("chain ", 0) == 0) {
            // In "chain input {" the name starts at 6 and the next space is at 11, so 5 characters
            // are taken: "input".
            chain = text.substr(6, text.find(' ', 6) - 6);
            dropsByDefault = false;
            accepted = false;
            continue;
        }
        // Lines outside a chain, such as table headers and set contents, are skipped.
        if (chain.empty())
            continue;
        if (text.find("hook input") != std::string::npos &&
            text.find("policy drop") != std::string::npos) {
            dropsByDefault = true;
            continue;
        }
        if (text == "}") {
            // Judged only at the closing brace, because an accepting rule stands below the policy
            // line. The first such chain is the one kept.
            if (dropsByDefault && !accepted && defaultDrop.empty())
                defaultDrop = "the input chain " + chain + " drops by default";
            chain.clear();
            continue;
        }
        const bool forPort = NamesPort(text, port);
        if (forPort && (HasWord(text, "drop") || HasWord(text, "reject")))
            return text;
        if (HasWord(text, "accept") &&
            (forPort || text.find("iifname \"" + interface + "\"") != std::string::npos))
            accepted = true;
    }
    return defaultDrop;
}

} // namespace tervane::link
