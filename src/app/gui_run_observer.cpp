/*
 * Forwards each observer method to m_target as a lambda, through Call or, where a result is
 * needed, CallFor. Both run the lambda directly on the context's thread and otherwise queue it
 * there and wait, which is why the lambdas may capture the caller's arguments by reference.
 * SessionEnded does not wait and so must not capture anything that ends with the caller.
 */
#include "app/gui_run_observer.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace tervane::app {

GuiRunObserver::GuiRunObserver(QObject& context, engine::RunObserver& target)
    : m_context(context), m_target(target)
{
}

// The direct branch is needed because a blocking queued call to the caller's own thread would
// deadlock. From another thread, the context's thread must be processing events: if it were itself
// waiting for the worker, neither would go on.
template <typename Function>
void GuiRunObserver::Call(Function&& function)
{
    if (QThread::currentThread() == m_context.thread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(&m_context, std::forward<Function>(function),
                              Qt::BlockingQueuedConnection);
}

template <typename Result, typename Function>
Result GuiRunObserver::CallFor(Function&& function)
{
    if (QThread::currentThread() == m_context.thread())
        return function();
    // Lives on the waiting caller's stack and is filled in from the context's thread. It starts as
    // 0, false or an empty string, which is what the caller gets if the call cannot be carried
    // out.
    Result result{};
    QMetaObject::invokeMethod(&m_context, std::forward<Function>(function),
                              Qt::BlockingQueuedConnection, &result);
    return result;
}

int GuiRunObserver::RowCount()
{
    return CallFor<int>([this] { return m_target.RowCount(); });
}

std::string GuiRunObserver::RowCaption(int row)
{
    return CallFor<std::string>([this, row] { return m_target.RowCaption(row); });
}

void GuiRunObserver::SelectJobRow(int previousRow, int row)
{
    Call([this, previousRow, row] { m_target.SelectJobRow(previousRow, row); });
}

void GuiRunObserver::SetJobStatus(int row, const std::string& status)
{
    // The string is not copied: the caller stands still until the lambda is done, so the reference
    // stays valid. Making this call asynchronous would need a capture by value.
    Call([this, row, &status] { m_target.SetJobStatus(row, status); });
}

void GuiRunObserver::ShowStatusBox(const std::string& text)
{
    Call([this, &text] { m_target.ShowStatusBox(text); });
}

void GuiRunObserver::ShowErrorBox(const std::string& text)
{
    Call([this, &text] { m_target.ShowErrorBox(text); });
}

void GuiRunObserver::InitProgress(int maximum)
{
    Call([this, maximum] { m_target.InitProgress(maximum); });
}

void GuiRunObserver::SetProgressLabel(const std::string& text)
{
    Call([this, &text] { m_target.SetProgressLabel(text); });
}

void GuiRunObserver::StepProgress(const std::string& label)
{
    Call([this, &label] { m_target.StepProgress(label); });
}

void GuiRunObserver::SetProgressPosition(int position)
{
    Call([this, position] { m_target.SetProgressPosition(position); });
}

void GuiRunObserver::TransfersPlanned(uint64_t totalBytes)
{
    Call([this, totalBytes] { m_target.TransfersPlanned(totalBytes); });
}

void GuiRunObserver::CommandStarted(const std::string& jobName, const engine::TCopyCommand& command,
                                    int done, int total)
{
    Call([&] { m_target.CommandStarted(jobName, command, done, total); });
}

void GuiRunObserver::CommandFinished(const std::string& jobName,
                                     const engine::TCopyCommand& command, bool succeeded,
                                     const std::string& sessionLine)
{
    Call([&] { m_target.CommandFinished(jobName, command, succeeded, sessionLine); });
}

void GuiRunObserver::RunNotice(const std::string& jobName, const std::string& sessionLine)
{
    Call([&] { m_target.RunNotice(jobName, sessionLine); });
}

void GuiRunObserver::SetFileProgress(int percent)
{
    Call([this, percent] { m_target.SetFileProgress(percent); });
}

void GuiRunObserver::SetFileLabel(const std::string& text)
{
    Call([this, &text] { m_target.SetFileLabel(text); });
}

void GuiRunObserver::ClearDetailRows()
{
    Call([this] { m_target.ClearDetailRows(); });
}

int GuiRunObserver::AddDetailRow(const engine::TProgressReport& report)
{
    return CallFor<int>([this, &report] { return m_target.AddDetailRow(report); });
}

void GuiRunObserver::SelectDetailRow(int index)
{
    Call([this, index] { m_target.SelectDetailRow(index); });
}

void GuiRunObserver::MarkDetailDone(int index)
{
    Call([this, index] { m_target.MarkDetailDone(index); });
}

void GuiRunObserver::MarkDetailConflict(int index)
{
    Call([this, index] { m_target.MarkDetailConflict(index); });
}

void GuiRunObserver::MarkDetailFailed(int index)
{
    Call([this, index] { m_target.MarkDetailFailed(index); });
}

void GuiRunObserver::CloseDetailView()
{
    Call([this] { m_target.CloseDetailView(); });
}

void GuiRunObserver::OpenPauseDialog(const std::string& jobName, int itemCount,
                                     engine::PauseAnswer& answer)
{
    // The wait ends when the target's method returns, which need not mean that the user has
    // answered. A box like PlainPauseQuestion keeps the address of answer, so that object must
    // outlive this call.
    Call([this, &jobName, itemCount, &answer] {
        m_target.OpenPauseDialog(jobName, itemCount, answer);
    });
}

void GuiRunObserver::ClosePauseDialog()
{
    Call([this] { m_target.ClosePauseDialog(); });
}

void GuiRunObserver::DestroyPauseDialog()
{
    Call([this] { m_target.DestroyPauseDialog(); });
}

bool GuiRunObserver::ConfirmMassDeletion(const engine::MassDeleteFinding& finding)
{
    // The caller waits here for the decision itself, as the target returns it as a value.
    return CallFor<bool>([this, &finding] { return m_target.ConfirmMassDeletion(finding); });
}

void GuiRunObserver::StartConversion(engine::ConversionHandOff& handOff)
{
    // Waits only for the target's StartConversion to return; handOff is passed by reference, so
    // the target works on the caller's own object.
    Call([this, &handOff] { m_target.StartConversion(handOff); });
}

void GuiRunObserver::SessionEnded()
{
    // Set before the notice is posted, so that the handler finds Ended() true. The posted lambda
    // holds the target's address and not this, so it does not touch the observer; the target must
    // still exist when it runs.
    m_ended.store(true);
    // Posted, not waited for: the handler joins the worker.
    QMetaObject::invokeMethod(
        &m_context, [target = &m_target] { target->SessionEnded(); }, Qt::QueuedConnection);
}

} // namespace tervane::app
