// Carries a run's calls from its worker thread to the user-interface thread. Every call blocks
// the worker until the user-interface thread has done it (so the data it hands over needs no
// lock); only the end notice is posted, so that its handler may join the worker.
#pragma once

#include "engine/run_observer.h"

#include <atomic>

class QObject;

namespace tervane::app {

class GuiRunObserver final : public engine::RunObserver
{
public:
    // target runs on the thread of context; context must outlive the run.
    GuiRunObserver(QObject& context, engine::RunObserver& target);

    // The worker has delivered its end notice (the posted call may still be pending).
    bool Ended() const { return m_ended.load(); }

    int RowCount() override;
    std::string RowCaption(int row) override;
    void SelectJobRow(int previousRow, int row) override;
    void SetJobStatus(int row, const std::string& status) override;
    void ShowStatusBox(const std::string& text) override;
    void ShowErrorBox(const std::string& text) override;
    void InitProgress(int maximum) override;
    void SetProgressLabel(const std::string& text) override;
    void StepProgress(const std::string& label) override;
    void SetProgressPosition(int position) override;
    void SetFileProgress(int percent) override;
    void SetFileLabel(const std::string& text) override;
    void ClearDetailRows() override;
    int AddDetailRow(const engine::TProgressReport& report) override;
    void SelectDetailRow(int index) override;
    void MarkDetailDone(int index) override;
    void MarkDetailConflict(int index) override;
    void MarkDetailFailed(int index) override;
    void CloseDetailView() override;
    void OpenPauseDialog(const std::string& jobName, int itemCount,
                         engine::PauseAnswer& answer) override;
    void ClosePauseDialog() override;
    void DestroyPauseDialog() override;
    bool ConfirmMassDeletion(const engine::MassDeleteFinding& finding) override;
    void StartConversion(engine::ConversionHandOff& handOff) override;
    void TransfersPlanned(uint64_t totalBytes) override;
    void CommandStarted(const std::string& jobName, const engine::TCopyCommand& command, int done,
                        int total) override;
    void CommandFinished(const std::string& jobName, const engine::TCopyCommand& command,
                         bool succeeded, const std::string& sessionLine) override;
    void RunNotice(const std::string& jobName, const std::string& sessionLine) override;
    void SessionEnded() override;

private:
    template <typename Function>
    void Call(Function&& function);
    template <typename Result, typename Function>
    Result CallFor(Function&& function);

    QObject& m_context;
    engine::RunObserver& m_target;
    std::atomic<bool> m_ended{false};
};

} // namespace tervane::app
