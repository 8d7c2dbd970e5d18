// What a run writes to its logs: the lines of the session, gathered as the run goes and appended
// to the session log at its end, and the error lines of the job being executed, written to that
// job's error log when the job is done.
#pragma once

#include <string>
#include <vector>

namespace tervane::engine {

class SessionRecorder final
{
public:
    SessionRecorder(std::string sessionLogPath, int maxLogLines);

    // The start marker and the time.
    void Begin(const std::string& now);
    // "'job','path','result'"; returns the line.
    std::string AddCommand(const std::string& jobName, const std::string& pathText,
                           const std::string& resultText);
    // "-,-," + text.
    void AddNotice(const std::string& text);
    // An error line of the job being executed: path " : " result.
    void AddError(const std::string& path, const std::string& resultText);

    // Replaces the job's error log by the gathered error lines, or deletes it when there are
    // none; the lines are dropped either way. False when the file could not be written.
    bool SaveErrorLog(const std::string& errorLogPath);
    // Forgets the error lines of a job that ends without its results being saved.
    void DropErrors() { m_errorLines.clear(); }

    // Ends the session (the forced-termination line when forced) and appends it to the session
    // log, trimmed to the maximum number of lines. False when the log could not be written.
    bool End(bool forced, const std::string& now);

    const std::vector<std::string>& SessionLines() const { return m_sessionLines; }
    const std::vector<std::string>& ErrorLines() const { return m_errorLines; }

private:
    std::string m_sessionLogPath;
    int m_maxLogLines;
    std::vector<std::string> m_sessionLines;
    std::vector<std::string> m_errorLines;
};

} // namespace tervane::engine
