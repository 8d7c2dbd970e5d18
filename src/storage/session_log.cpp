/*
 * A session is collected in memory as a vector of lines and reaches the disk only in EndSession.
 * BeginSession opens the vector, the line builders format what goes between, and EndSession closes
 * it, joins it to the lines already in the file, trims the whole and writes it back. The markers
 * are what TrimSessions uses to find where one session stops.
 */
#include "storage/session_log.h"

#include "common/text_utils.h"
#include "storage/log_escape.h"
#include "storage/log_lines.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace tervane::storage {

std::string SessionTimeLine(const std::string& now)
{
    return "[" + now + "]";
}

std::string SessionCommandLine(const std::string& jobName, const std::string& pathText,
                               const std::string& resultText)
{
    return "'" + EscapeLogText(jobName) + "','" + EscapeLogText(pathText) + "','" +
           EscapeLogText(resultText) + "'";
}

std::string SessionNoticeLine(const std::string& text)
{
    return "-,-," + EscapeLogText(text);
}

std::string TransferPathText(const std::string& source, const std::string& destination)
{
    return source + kTransferArrow + destination;
}

void BeginSession(std::vector<std::string>& session, const std::string& now)
{
    session.emplace_back(kSessionStartMarker);
    session.push_back(SessionTimeLine(now));
}

void TrimSessions(std::vector<std::string>& lines, int maxLines)
{
    // Cut once at the end rather than erasing at the front per session: a long log with a small
    // maximum would otherwise be copied over and over.
    size_t first = 0;
    size_t searchFrom = 0;
    // With two sessions of 4 lines and a maximum of 5, the first end marker is at index 3, so
    // first becomes 4 and the remaining 4 lines fit. With a maximum of 3 the search goes on to
    // index 7, the last line, and stops there. The signed comparison keeps a negative maximum from
    // turning into a huge one.
    while (static_cast<int64_t>(lines.size() - first) > static_cast<int64_t>(maxLines)) {
        size_t end = searchFrom;
        while (end < lines.size() && !common::SameTextAsciiNoCase(lines[end], kSessionEndMarker))
            ++end;
        if (end + 1 >= lines.size())
            break; // no end marker, or it ends the newest session
        first = end + 1;
        searchFrom = first;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
}

std::string SessionLogBackupPath(const std::string& logPath)
{
    return logPath + ".bak";
}

bool EndSession(const std::string& logPath, std::vector<std::string>& session, bool forced,
                const std::string& now, int maxLines)
{
    if (forced)
        session.emplace_back(kForcedTerminationLine);
    session.push_back(SessionTimeLine(now));
    session.emplace_back(kSessionEndMarker);

    std::vector<std::string> lines;
    if (ReadLogLines(logPath, lines) == ReadLinesResult::Unreadable) {
        // Start anew, but never overwrite what could not be read.
        if (std::rename(logPath.c_str(), SessionLogBackupPath(logPath).c_str()) != 0) {
            // The session is emptied on this path too, so the caller's vector can be reused
            // whatever the result.
            session.clear();
            return false;
        }
        lines.clear();
    }
    lines.insert(lines.end(), std::make_move_iterator(session.begin()),
                 std::make_move_iterator(session.end()));
    session.clear();

    // Trimming comes after the append, so the new session counts towards the maximum.
    TrimSessions(lines, maxLines);
    return WriteLogLines(logPath, lines);
}

} // namespace tervane::storage
