// The run shown on a terminal: a live line per job on a terminal (items done of total, the run's
// percentage, bytes done of total, speed and time left, the current file, a few updates a
// second), else one line per executed command (its
// session-log line). Messages go to standard error; the question before a job is asked on the
// terminal, or answered by --yes, or answered no when there is no terminal.
#pragma once

#include "common/transfer_meter.h"
#include "engine/run_context.h"
#include "engine/run_observer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tervane::run {

class MonotonicClock;
class Terminal;

struct TerminalObserverOptions
{
    bool Quiet = false;
    bool Yes = false;
    bool AllowMassDelete = false;
};

class TerminalObserver final : public engine::RunObserver
{
public:
    static constexpr uint64_t kRedrawIntervalMs = 250;

    // converter may be null (every conversion then fails).
    TerminalObserver(Terminal& terminal, MonotonicClock& clock, std::vector<std::string> captions,
                     engine::FileConverter* converter, TerminalObserverOptions options);

    // The run's stop flag, watched while a question waits for its answer.
    void WatchStop(const std::atomic<bool>& stop) { m_stop = &stop; }
    // Jobs skipped because their question had no terminal to be asked on.
    int JobsSkippedUnasked() const { return m_skippedUnasked; }

    int RowCount() override;
    std::string RowCaption(int row) override;
    void SelectJobRow(int previousRow, int row) override;
    void SetJobStatus(int row, const std::string& status) override;
    void ShowStatusBox(const std::string& text) override;
    void ShowErrorBox(const std::string& text) override;
    void InitProgress(int maximum) override;
    void TransfersPlanned(uint64_t totalBytes) override;
    void SetProgressLabel(const std::string& text) override;
    void StepProgress(const std::string& label) override;
    void SetProgressPosition(int position) override;
    void SetFileProgress(int percent) override;
    void SetFileLabel(const std::string& text) override;
    void ClearDetailRows() override {}
    int AddDetailRow(const engine::TProgressReport& report) override;
    void SelectDetailRow(int) override {}
    void MarkDetailDone(int) override {}
    void MarkDetailFailed(int) override {}
    void CloseDetailView() override {}
    void OpenPauseDialog(const std::string& jobName, int itemCount,
                         engine::PauseAnswer& answer) override;
    void ClosePauseDialog() override {}
    void DestroyPauseDialog() override {}
    // Never asks: --allow-mass-delete lets the job run, else it is refused with the reason.
    bool ConfirmMassDeletion(const engine::MassDeleteFinding& finding) override;
    void StartConversion(engine::ConversionHandOff& handOff) override;
    void CommandStarted(const std::string& jobName, const engine::TCopyCommand& command, int done,
                        int total) override;
    void CommandFinished(const std::string& jobName, const engine::TCopyCommand& command,
                         bool succeeded, const std::string& sessionLine) override;
    void RunNotice(const std::string& jobName, const std::string& sessionLine) override;
    void SessionEnded() override;

    // The last status of each row that got one, links and markup removed.
    std::map<int, std::string> Statuses() const;
    // Not counted in a quiet run, which shows no byte counts.
    uint64_t BytesTransferred() const { return m_bytes; }

    // "<A HREF=...>2 item(s) failed</A> now" -> "2 item(s) failed now".
    static std::string PlainText(const std::string& html);
    // 1536 -> "1.5 KiB".
    static std::string FormatBytes(uint64_t bytes);

private:
    void AskConflicts(engine::PauseAnswer& answer);
    void Redraw(bool force);

    Terminal& m_terminal;
    MonotonicClock& m_clock;
    std::vector<std::string> m_captions;
    std::atomic<bool> m_noStop{false};
    const std::atomic<bool>* m_stop = &m_noStop;
    engine::FileConverter* m_converter;
    TerminalObserverOptions m_options;
    bool m_live;

    std::map<int, std::string> m_statuses;
    std::string m_jobName;
    std::string m_currentFile;
    int m_done = 0;
    int m_total = 0;
    int m_filePercent = -1;
    uint64_t m_bytes = 0;
    uint64_t m_pendingBytes = 0;
    uint64_t m_lastDrawMs = 0;
    bool m_drawn = false;
    common::TransferMeter m_meter;
    int m_skippedUnasked = 0;
};

} // namespace tervane::run
