/*
 * Receives the callbacks of a run and turns them into terminal output and answers. Command and
 * file callbacks update the counters, the current file and the meter, then call Redraw, which
 * limits how often the live line changes. Counts of items belong to the selected job, while
 * m_bytes grows over the whole run. Code that writes other text clears m_drawn, because that text
 * has removed the live line and the next Redraw should bring it back at once.
 */
#include "run/terminal_observer.h"

#include "common/messages.h"
#include "engine/transfer_bytes.h"
#include "run/monotonic_clock.h"
#include "run/terminal.h"
#include "storage/log_texts.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tervane::run {

namespace {

constexpr int kMsgPauseQuestion = 1219;
constexpr int kMsgManyDeletions = 1222;
constexpr int kMsgAllowMassDelete = 1227;

// A file that is missing or can't be measured counts as 0 bytes; a size that is only displayed
// must not end the run with an exception.
uint64_t PcFileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since that is found at every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

// Whether there is a live line is decided once, here. A quiet run has none even on a terminal, and
// so its meter is never started either.
TerminalObserver::TerminalObserver(Terminal& terminal, MonotonicClock& clock,
                                   std::vector<std::string> captions,
                                   engine::FileConverter* converter,
                                   TerminalObserverOptions options)
    : m_terminal(terminal), m_clock(clock), m_captions(std::move(captions)), m_converter(converter),
      m_options(options), m_live(terminal.Interactive() && !options.Quiet)
{
}

int TerminalObserver::RowCount()
{
    return static_cast<int>(m_captions.size());
}

// A row outside the list gives an empty caption, so SelectJobRow can pass its row on unchecked.
std::string TerminalObserver::RowCaption(int row)
{
    return row >= 0 && row < RowCount() ? m_captions[static_cast<size_t>(row)] : std::string();
}

// Clears what belongs to the previous job. m_bytes and m_meter are left alone because they cover
// the whole run.
void TerminalObserver::SelectJobRow(int, int row)
{
    m_jobName = RowCaption(row);
    m_done = 0;
    m_total = 0;
    m_currentFile.clear();
    m_filePercent = -1;
}

void TerminalObserver::SetJobStatus(int row, const std::string& status)
{
    // A later status replaces the earlier one of the same row; the markup stays in until
    // Statuses() strips it.
    m_statuses[row] = status;
}

void TerminalObserver::ShowStatusBox(const std::string& text)
{
    m_terminal.WriteError(text);
    m_drawn = false;
}

void TerminalObserver::ShowErrorBox(const std::string& text)
{
    m_terminal.WriteError("Error: " + text);
    m_drawn = false;
}

// The maximum, position, step and label are ignored: the live line takes its item counts from
// CommandStarted and CommandFinished.
void TerminalObserver::InitProgress(int) {}

void TerminalObserver::TransfersPlanned(uint64_t totalBytes)
{
    // The only place that starts the meter, which is why the other methods ask Started() before
    // they feed or read it.
    if (m_live)
        m_meter.Start(totalBytes, static_cast<int64_t>(m_clock.NowMs()));
}
void TerminalObserver::SetProgressLabel(const std::string&) {}
void TerminalObserver::StepProgress(const std::string&) {}
void TerminalObserver::SetProgressPosition(int) {}

void TerminalObserver::SetFileProgress(int percent)
{
    // -1 means that no file percentage is shown, so a finished file loses its figure. The meter
    // still gets the percent as it came.
    m_filePercent = percent >= 100 ? -1 : percent;
    if (m_meter.Started())
        m_meter.FileProgress(percent, static_cast<int64_t>(m_clock.NowMs()));
    Redraw(false);
}

void TerminalObserver::SetFileLabel(const std::string& text)
{
    m_currentFile = text;
    Redraw(false);
}

// No detail row is created, so there is no index to return; the other detail methods are empty and
// ignore the -1.
int TerminalObserver::AddDetailRow(const engine::TProgressReport&)
{
    return -1;
}

void TerminalObserver::OpenPauseDialog(const std::string& jobName, int itemCount,
                                       engine::PauseAnswer& answer)
{
    // With --yes neither the question nor AskConflicts runs, so the conflicts keep the choices
    // they came with.
    bool accepted = m_options.Yes;
    if (!accepted) {
        std::string question = storage::FillMessage(kMsgPauseQuestion, {jobName});
        // Fills in the count and turns line-break markup into spaces, so the question fits on one
        // terminal line.
        question = ReplaceAll(question, "%d", std::to_string(itemCount));
        question = ReplaceAll(question, "<br>", " ");
        if (m_terminal.CanAsk()) {
            accepted = m_terminal.Ask(question + " [y/N] ", *m_stop) == Answer::Yes;
            if (accepted)
                AskConflicts(answer);
        } else {
            m_terminal.WriteError(question + " - no terminal to ask, job skipped (use --yes)");
            // Counts only jobs that could not be asked about; a "no" typed by the user is not
            // included.
            ++m_skippedUnasked;
        }
        m_drawn = false;
    }
    // The answer, with the conflict choices set before it, has to be complete before DialogOpen is
    // cleared: whoever waits for the dialog to close reads it right after that.
    answer.Accepted.store(accepted);
    answer.DialogOpen.store(false);
}

// Both sides changed these items: per item, the PC's copy, the device's or neither this time.
// With --yes the question is not asked and the newer side wins.
void TerminalObserver::AskConflicts(engine::PauseAnswer& answer)
{
    // Ask knows only yes and no, so three outcomes take two questions. Anything but a yes to
    // either one means Skip; once stop is set, Ask returns at once and the remaining conflicts are
    // skipped too.
    for (engine::PauseConflict& conflict : answer.Conflicts) {
        const std::string item = "conflict " + conflict.RelName + ": ";
        if (m_terminal.Ask(item + "the PC copy wins? [y/N] ", *m_stop) == Answer::Yes)
            conflict.Choice = engine::TConflictChoice::PcWins;
        else if (m_terminal.Ask(item + "the device copy wins? [y/N] ", *m_stop) == Answer::Yes)
            conflict.Choice = engine::TConflictChoice::DeviceWins;
        else
            conflict.Choice = engine::TConflictChoice::Skip;
    }
}

// The refusal goes to standard error even in a quiet run: first the job, then the summary lines,
// then the first paths of the PC and of the device side, and last the hint on how to allow it.
bool TerminalObserver::ConfirmMassDeletion(const engine::MassDeleteFinding& finding)
{
    if (m_options.AllowMassDelete)
        return true;
    m_terminal.WriteError(storage::FillMessage(kMsgManyDeletions, {finding.JobName}));
    for (const std::string& line : engine::MassDeleteLines(finding))
        m_terminal.WriteError("  " + line);
    for (const std::string& path : finding.Pc.FirstPaths)
        m_terminal.WriteError("    " + path);
    for (const std::string& path : finding.Ce.FirstPaths)
        m_terminal.WriteError("    " + path);
    m_terminal.WriteError(common::GetStr(kMsgAllowMassDelete));
    m_drawn = false;
    return false;
}

// The conversion runs inside this call. Done is stored after Succeeded, so a waiter that sees Done
// also finds the right result, and it is stored even without a converter, so that nobody waits
// forever.
void TerminalObserver::StartConversion(engine::ConversionHandOff& handOff)
{
    const bool ok =
        m_converter != nullptr &&
        m_converter->Convert(handOff.FilterId, handOff.Source, handOff.Dest, handOff.QuietMessages);
    handOff.Succeeded.store(ok);
    handOff.Done.store(true);
}

void TerminalObserver::CommandStarted(const std::string& jobName,
                                      const engine::TCopyCommand& command, int done, int total)
{
    m_jobName = jobName;
    // The number passed in counts from 1 and includes this command, while m_done counts finished
    // ones: starting item 3 of 10 shows "2/10", and CommandFinished raises it to 3.
    m_done = done - 1;
    m_total = total;
    m_filePercent = -1;
    const bool toDevice = engine::TransfersToDevice(command.Kind);
    m_currentFile = engine::SubjectPath(command);
    // A transfer to the device may remove its source; its size is known only now. A quiet run
    // shows no byte counts, so it does not look at the file.
    m_pendingBytes = toDevice && !m_options.Quiet ? PcFileSize(command.PCPath) : 0;
    if (m_meter.Started())
        m_meter.BeginFile(toDevice ? m_pendingBytes : engine::TransferBytes(command),
                          static_cast<int64_t>(m_clock.NowMs()));
    // The first command of a job is drawn at once, however recently the line of the job before it
    // was drawn.
    Redraw(done == 1);
}

void TerminalObserver::CommandFinished(const std::string&, const engine::TCopyCommand& command,
                                       bool succeeded, const std::string& sessionLine)
{
    ++m_done;
    m_filePercent = -1;
    if (m_meter.Started())
        m_meter.EndFile(static_cast<int64_t>(m_clock.NowMs()));
    // Only successful transfers count. For the device direction the size noted at the start is
    // used; a file copied to the PC is measured now that it has arrived. Commands that transfer
    // nothing add nothing.
    if (succeeded) {
        if (engine::TransfersToDevice(command.Kind))
            m_bytes += m_pendingBytes;
        else if (engine::TransfersToPc(command.Kind) && !m_options.Quiet)
            m_bytes += PcFileSize(command.PCPath);
    }
    m_pendingBytes = 0;
    if (m_options.Quiet)
        return;
    // On a live terminal a success only moves the counter, but a failure gets a line of its own,
    // since the live line will be overwritten. Without a live line each command is printed.
    if (!m_live || !succeeded) {
        m_terminal.WriteLine(sessionLine);
        m_drawn = false;
    }
    // Forced for the last item, so that the full count shows even if the line was drawn a moment
    // ago.
    Redraw(m_done == m_total);
}

void TerminalObserver::RunNotice(const std::string&, const std::string& sessionLine)
{
    if (m_options.Quiet)
        return;
    m_terminal.WriteLine(sessionLine);
    m_drawn = false;
}

void TerminalObserver::SessionEnded()
{
    // Removes the last progress line, which would otherwise stay on the terminal without a
    // newline.
    if (m_live)
        m_terminal.ShowLive("");
}

void TerminalObserver::Redraw(bool force)
{
    if (!m_live)
        return;
    const uint64_t now = m_clock.NowMs();
    // With a draw at 1000 ms, a call at 1200 is dropped and one at 1250 draws. A dropped update is
    // not lost, because the next draw uses the current members.
    if (!force && m_drawn && now - m_lastDrawMs < kRedrawIntervalMs)
        return;
    std::string line =
        m_jobName + ": " + std::to_string(m_done) + "/" + std::to_string(m_total) + " items, ";
    // With a started meter the line shows the figures for the whole run; otherwise it falls back
    // to the bytes counted so far. A negative FileSecondsLeft means there is no estimate, so that
    // part is left out.
    if (m_meter.Started()) {
        const common::TransferReading reading = m_meter.Read(static_cast<int64_t>(m_clock.NowMs()));
        line += common::RunReadingText(reading);
        if (reading.FileTotal > 0 && m_filePercent >= 0)
            line += " | file " + std::to_string(reading.FilePercent) + "%" +
                    (reading.FileSecondsLeft >= 0
                         ? ", " + std::to_string(reading.FileSecondsLeft) + " s left"
                         : std::string());
    } else {
        line += FormatBytes(m_bytes);
        if (m_filePercent >= 0)
            line += ", " + std::to_string(m_filePercent) + "%";
    }
    if (!m_currentFile.empty())
        line += "  " + m_currentFile;
    m_terminal.ShowLive(line);
    m_lastDrawMs = now;
    m_drawn = true;
}

// Rows that never got a status are absent from the result, not present with an empty text.
std::map<int, std::string> TerminalObserver::Statuses() const
{
    std::map<int, std::string> plain;
    for (const auto& [row, status] : m_statuses)
        plain[row] = PlainText(status);
    return plain;
}

// Drops everything from "<" to the next ">"; a ">" outside a tag is kept. Entities such as "&amp;"
// are not decoded.
std::string TerminalObserver::PlainText(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>' && inTag)
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

std::string TerminalObserver::FormatBytes(uint64_t bytes)
{
    return common::FormatByteCount(bytes);
}

} // namespace tervane::run
