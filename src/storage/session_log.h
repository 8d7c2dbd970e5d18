// The session log: one file for all runs, one session per run, trimmed to a number of lines by
// dropping the oldest whole sessions.
#pragma once

#include <string>
#include <vector>

namespace tervane::storage {

inline constexpr const char* kSessionStartMarker = "[-SessionStart-]";
inline constexpr const char* kSessionEndMarker = "[-SessionEnd-]";
inline constexpr const char* kForcedTerminationLine = "-,-,Forced termination";
// The front end shows this (caption "Error") when EndSession returns false.
inline constexpr const char* kSessionLogWriteFailed = "Faled to write the log-file.";
inline constexpr const char* kTransferArrow = " -->> ";

// "[" + now + "]"; now is common::GetNowString(), which starts with a blank.
std::string SessionTimeLine(const std::string& now);
// "'job','path','result'", control characters in the fields escaped (EscapeLogText).
std::string SessionCommandLine(const std::string& jobName, const std::string& pathText,
                               const std::string& resultText);
// "-,-," + text (escaped): a notice of the run, such as a problem with the recycle folder.
std::string SessionNoticeLine(const std::string& text);
// source + " -->> " + destination.
std::string TransferPathText(const std::string& source, const std::string& destination);

// Starts a session: the start marker and the time.
void BeginSession(std::vector<std::string>& session, const std::string& now);

// While lines holds more than maxLines, drops everything up to and including the first end
// marker (case ignored) unless that marker is the last line. The newest session stays whole.
void TrimSessions(std::vector<std::string>& lines, int maxLines);

// Where an unreadable session log is moved before a new one is started.
std::string SessionLogBackupPath(const std::string& logPath);

// Ends the session (the forced-termination line when forced, the time, the end marker),
// appends it to the log file, trims and saves. An existing log that cannot be read is moved to
// SessionLogBackupPath and the log starts anew. session is emptied. False when the file could
// not be written; the session's lines are then lost.
bool EndSession(const std::string& logPath, std::vector<std::string>& session, bool forced,
                const std::string& now, int maxLines);

} // namespace tervane::storage
