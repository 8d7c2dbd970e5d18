// The hooks a run needs from its front end: the job list (captions in, status cells out), the
// progress bars and labels, the detail view, message boxes, the question before a job, the
// conversion hand-off and the end notice. The GUI, the command line and the tests each implement
// it. Every call is synchronous for the worker: it returns once the front end has done the step
// (the GUI runs it on its own thread and blocks the worker meanwhile).
#pragma once

#include "engine/mass_delete_guard.h"
#include "engine/records.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tervane::engine {

// The answer to the question before a job. The run sets DialogOpen and clears Accepted before
// it asks; the front end sets Accepted when the user goes on and clears DialogOpen when the
// question closes, from whichever thread it likes. The run polls it.
// One conflict of the job, as the question shows it. The run fills it with the rule's choice
// (the newer side wins); the front end may change Choice before it clears DialogOpen.
enum class TConflictChoice
{
    PcWins,
    DeviceWins,
    Skip, // neither side is touched this time; the next run meets the conflict again
};
struct PauseConflict
{
    std::string RelName;
    std::string PCPath;
    std::string CePath;
    ce::FILETIME PCTime{};
    ce::FILETIME CeTime{};
    TConflictChoice Choice = TConflictChoice::PcWins;
};

struct PauseAnswer
{
    std::atomic<bool> DialogOpen{false};
    std::atomic<bool> Accepted{false};
    // Written by the front end only while DialogOpen is set; read by the run after it is
    // cleared.
    std::vector<PauseConflict> Conflicts;
};

// One conversion handed to the front end. The front end converts Source into Dest with the
// filter, sets Succeeded, then Done; the run polls Done.
struct ConversionHandOff
{
    std::string Source;
    std::string Dest;
    std::string FilterId;
    bool QuietMessages = false;
    std::atomic<bool> Succeeded{false};
    std::atomic<bool> Done{false};
};

class RunObserver
{
public:
    virtual ~RunObserver() = default;

    // The job list, by position as it stood when the run started. The count is asked anew
    // before each row.
    virtual int RowCount() = 0;
    virtual std::string RowCaption(int row) = 0;
    // Deselects previousRow (-1 for none); makes row visible, focused and selected, with a
    // status cell.
    virtual void SelectJobRow(int previousRow, int row) = 0;
    // The status cell of a row. The text may hold a link ("<A HREF=\"file:///error\">...</A>")
    // that opens the job's error log.
    virtual void SetJobStatus(int row, const std::string& status) = 0;

    // A plain message box (the program's title, OK).
    virtual void ShowStatusBox(const std::string& text) = 0;
    // An error box (caption "Error", error icon, OK).
    virtual void ShowErrorBox(const std::string& text) = 0;

    // The run's progress bar leaves its streaming mode and counts from 0 to maximum.
    virtual void InitProgress(int maximum) = 0;
    // Follows InitProgress: the bytes the planned copies, conversions and moves carry
    // (TransferBytes of each), for front ends that show progress by bytes.
    virtual void TransfersPlanned(uint64_t totalBytes);
    virtual void SetProgressLabel(const std::string& text) = 0;
    // Position + 1, and the label.
    virtual void StepProgress(const std::string& label) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // The file progress bar: shown at 0, hidden at 100, else left as it is.
    virtual void SetFileProgress(int percent) = 0;
    // The folder or file being worked on; the empty text clears it.
    virtual void SetFileLabel(const std::string& text) = 0;

    // The detail view. Row indexes are those AddDetailRow returned; an index that names no row
    // is ignored.
    virtual void ClearDetailRows() = 0;
    virtual int AddDetailRow(const TProgressReport& report) = 0;
    virtual void SelectDetailRow(int index) = 0;
    virtual void MarkDetailDone(int index) = 0;
    virtual void MarkDetailFailed(int index) = 0;
    // The row's copy won a conflict; the other side's file was kept under a conflict name.
    // By default a done mark.
    virtual void MarkDetailConflict(int index);
    virtual void CloseDetailView() = 0;

    // Shows the question before a job without waiting for the answer (message 1219 with the
    // job's name and the number of items); the answer arrives through answer.
    virtual void OpenPauseDialog(const std::string& jobName, int itemCount,
                                 PauseAnswer& answer) = 0;
    // The device went away while the question was open: close it, the answer is no.
    virtual void ClosePauseDialog() = 0;
    // The run has its answer: the question is gone for good, and answer must not be touched
    // any more.
    virtual void DestroyPauseDialog() = 0;

    // The job's plan would delete too much (finding tells what): true lets the job run. The
    // default refuses, so that a front end that cannot ask never deletes in bulk. A refused job
    // is not run at all.
    virtual bool ConfirmMassDeletion(const MassDeleteFinding& finding);

    // Starts the conversion; completion arrives through handOff (at the latest when the call
    // returns, for a front end that converts on the spot).
    virtual void StartConversion(ConversionHandOff& handOff) = 0;

    // Per-command notices for front ends that list the run as it goes: before a command (done
    // counts it, total is the job's number of commands) and after it, with the session-log line
    // written for it.
    virtual void CommandStarted(const std::string& jobName, const TCopyCommand& command, int done,
                                int total);
    virtual void CommandFinished(const std::string& jobName, const TCopyCommand& command,
                                 bool succeeded, const std::string& sessionLine);

    // A line the run wrote to the session log outside the commands: an item it could not plan
    // or left alone, a leftover it cleared, a record it could not save.
    virtual void RunNotice(const std::string& jobName, const std::string& sessionLine);

    // The run is over (the session log is written and the run lock released). The last call of
    // the run; its owner may join the thread afterwards.
    virtual void SessionEnded() = 0;
};

} // namespace tervane::engine
