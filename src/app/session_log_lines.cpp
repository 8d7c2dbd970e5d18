/*
 * Takes session log lines as plain strings and works out the job each names, whether it failed,
 * and which lines a filter keeps. A command line is three quoted fields; the job is cut from the
 * front and the result from the back, so the path between them is not looked at here. Failure is
 * judged by comparing the result with the texts the storage code produces for failed commands,
 * gathered once into a set. FilterLogLines combines both tests, and nothing here changes the lines
 * it is given.
 */
#include "app/session_log_lines.h"

#include "common/messages.h"
#include "storage/log_texts.h"
#include "storage/session_log.h"

#include <algorithm>
#include <set>

namespace tervane::app {

namespace {

constexpr int kFirstKind = 1;
constexpr int kLastKind = 16;
constexpr int kLastResultCode = 16;
// What the run writes of items it refused while planning.
constexpr int kRefusedMessages[] = {1068, 1260};

const std::set<std::string>& FailureTexts()
{
    // Built on the first call and shared afterwards. It is a set because different kinds and codes
    // may give the same text.
    static const std::set<std::string> texts = [] {
        std::set<std::string> all;
        for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
            for (int code = 0; code <= kLastResultCode; ++code) {
                all.insert(storage::CommandFailureText(kind, code, false));
                all.insert(storage::CommandFailureText(kind, code, true));
            }
        }
        for (const int message : kRefusedMessages)
            all.insert(common::GetStr(message));
        // An empty text is the beginning of every result, so leaving it in would make every
        // command line count as failed.
        all.erase(std::string());
        return all;
    }();
    return texts;
}

std::string ResultOf(const std::string& line)
{
    const size_t start = line.rfind("','");
    // The length test makes sure the closing quote is not the separator's own: "'J','" has 5
    // characters with the separator at 2, so it is rejected. In "'J','p','ok'" the last separator
    // is at 6, and 2 characters from position 9 give "ok".
    if (start == std::string::npos || line.size() < start + 4 || line.back() != '\'')
        return {};
    return line.substr(start + 3, line.size() - start - 4);
}

} // namespace

std::string LogLineJob(const std::string& line)
{
    if (line.size() < 2 || line.front() != '\'')
        return {};
    const size_t end = line.find("','");
    return end == std::string::npos ? std::string() : line.substr(1, end - 1);
}

bool LogLineFailed(const std::string& line)
{
    if (LogLineJob(line).empty())
        return false;
    const std::string result = ResultOf(line);
    const std::set<std::string>& failures = FailureTexts();
    // A failure text may carry the reason's details after it.
    return std::any_of(failures.begin(), failures.end(), [&result](const std::string& text) {
        return result.compare(0, text.size(), text) == 0;
    });
}

size_t NewestSessionStart(const std::vector<std::string>& lines)
{
    // i is one more than the index looked at, so the unsigned counter can stop at 0 without
    // wrapping.
    for (size_t i = lines.size(); i > 0; --i) {
        if (lines[i - 1] == storage::kSessionStartMarker)
            return i - 1;
    }
    return 0;
}

std::vector<std::string> FilterLogLines(const std::vector<std::string>& lines,
                                        const SessionLogFilter& filter)
{
    // Without a filter even lines that name no job come back; with either filter set, those
    // survive only if they begin with "[".
    if (filter.Job.empty() && !filter.FailuresOnly)
        return lines;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const bool session = !line.empty() && line[0] == '[';
        if (session) {
            kept.push_back(line); // where each session begins and ends, and its time
            continue;
        }
        if (!filter.Job.empty() && LogLineJob(line) != filter.Job)
            continue;
        if (filter.FailuresOnly && !LogLineFailed(line))
            continue;
        kept.push_back(line);
    }
    return kept;
}

std::vector<std::string> LogJobs(const std::vector<std::string>& lines)
{
    std::vector<std::string> jobs;
    for (const std::string& line : lines) {
        const std::string job = LogLineJob(line);
        // A linear search instead of a set keeps the jobs in the order first met.
        if (!job.empty() && job != "-" && std::find(jobs.begin(), jobs.end(), job) == jobs.end())
            jobs.push_back(job);
    }
    return jobs;
}

} // namespace tervane::app
