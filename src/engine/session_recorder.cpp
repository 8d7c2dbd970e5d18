/*
 * Gathers session lines and error lines in two separate lists and leaves their wording and writing
 * to storage. Session lines build up from Begin to End, while error lines belong to one job at a
 * time.
 */
#include "engine/session_recorder.h"

#include "storage/logs.h"

#include <utility>

namespace tervane::engine {

SessionRecorder::SessionRecorder(std::string sessionLogPath, int maxLogLines)
    : m_sessionLogPath(std::move(sessionLogPath)), m_maxLogLines(maxLogLines)
{
}

void SessionRecorder::Begin(const std::string& now)
{
    storage::BeginSession(m_sessionLines, now);
}

std::string SessionRecorder::AddCommand(const std::string& jobName, const std::string& pathText,
                                        const std::string& resultText)
{
    m_sessionLines.push_back(storage::SessionCommandLine(jobName, pathText, resultText));
    // Returned as a copy, since a later push_back may move the stored lines.
    return m_sessionLines.back();
}

void SessionRecorder::AddNotice(const std::string& text)
{
    m_sessionLines.push_back(storage::SessionNoticeLine(text));
}

void SessionRecorder::AddError(const std::string& path, const std::string& resultText)
{
    m_errorLines.push_back(storage::ErrorLine(path, resultText));
}

bool SessionRecorder::SaveErrorLog(const std::string& errorLogPath)
{
    // Nothing is cleared here: emptying the list is left to WriteErrorLog, and leftover lines
    // would enter the next job's log.
    return storage::WriteErrorLog(errorLogPath, m_errorLines);
}

bool SessionRecorder::End(bool forced, const std::string& now)
{
    return storage::EndSession(m_sessionLogPath, m_sessionLines, forced, now, m_maxLogLines);
}

} // namespace tervane::engine
