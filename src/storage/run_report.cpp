/*
 * Keeps a job's run report as tab-separated text. During a run, JobRunReport::Add counts and
 * collects items; SaveRunReport writes a header line, a line with the end time and five counts,
 * then one line per item. LoadRunReport reads the same columns back by position, so both functions
 * must change together.
 */
#include "storage/run_report.h"

#include "storage/replace_file.h"

#include <fstream>
#include <sstream>

namespace tervane::storage {

namespace {

// LoadRunReport compares the whole line, so any change here makes existing reports unreadable.
constexpr const char* kHeader = "TervaneRunReport 1";

// One field per tab-separated column: tabs and line breaks of names become blanks.
std::string Field(std::string text)
{
    // The blanks are not turned back on loading: a path holding a tab returns with a space in its
    // place.
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

const char* ActionWord(ReportAction action)
{
    switch (action) {
    case ReportAction::Copied:
        return "copied";
    case ReportAction::Converted:
        return "converted";
    case ReportAction::Deleted:
        return "deleted";
    case ReportAction::Other:
        break;
    }
    return "other";
}

ReportAction ActionOf(const std::string& word)
{
    // These words must match those of ActionWord; an unknown word is read as Other.
    if (word == "copied")
        return ReportAction::Copied;
    if (word == "converted")
        return ReportAction::Converted;
    if (word == "deleted")
        return ReportAction::Deleted;
    return ReportAction::Other;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // Empty columns are kept, so positions hold: "a", two tabs and "b" give three fields, the
        // middle one empty.
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

int Number(const std::string& text)
{
    try {
        // stoi throws for text without a leading number and for values beyond int; both become 0.
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

void JobRunReport::Add(ReportItem item)
{
    // A failed item counts as failed whatever its action. Conflicts are counted apart: a failed
    // copy with a conflict raises Failed and Conflicts but not Copied.
    if (item.Failed)
        ++Failed;
    else if (item.Action == ReportAction::Copied)
        ++Copied;
    else if (item.Action == ReportAction::Converted)
        ++Converted;
    else if (item.Action == ReportAction::Deleted)
        ++Deleted;
    if (item.Conflict)
        ++Conflicts;
    Items.push_back(std::move(item));
}

bool SaveRunReport(const std::string& path, const JobRunReport& report)
{
    std::ostringstream out;
    out << kHeader << '\n'
        << Field(report.Finished) << '\t' << report.Copied << '\t' << report.Converted << '\t'
        << report.Deleted << '\t' << report.Failed << '\t' << report.Conflicts << '\n';
    for (const ReportItem& item : report.Items)
        out << ActionWord(item.Action) << '\t' << (item.Failed ? "failed" : "ok") << '\t'
            << Field(item.Path) << '\t' << Field(item.Result) << (item.Conflict ? "\tconflict" : "")
            << '\n';
    return ReplaceFileContent(path, out.str());
}

bool LoadRunReport(const std::string& path, JobRunReport& report)
{
    // Cleared first, so a false return leaves an empty report, not the caller's old one.
    report = {};
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader || !std::getline(in, line))
        return false;
    const std::vector<std::string> counts = Split(line);
    if (counts.size() < 6)
        return false;
    report.Finished = counts[0];
    report.Copied = Number(counts[1]);
    report.Converted = Number(counts[2]);
    report.Deleted = Number(counts[3]);
    report.Failed = Number(counts[4]);
    report.Conflicts = Number(counts[5]);
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = Split(line);
        if (fields.size() < 4)
            continue;
        // Items are appended directly, since Add would raise the counts already taken from the
        // second line.
        report.Items.push_back({ActionOf(fields[0]), fields[1] == "failed", fields[2], fields[3],
                                fields.size() > 4 && fields[4] == "conflict"});
    }
    return true;
}

} // namespace tervane::storage
