// Plain stand-ins for the error-log viewer and the question before a job, used when the program
// is given none of its own.
#pragma once

#include "app/dialog_launchers.h"

#include <QPointer>

class QMessageBox;

namespace tervane::app {

// The log as text in a modal window.
class PlainErrorLogViewer final : public ErrorLogViewer
{
public:
    void Show(QWidget* owner, const QPoint& at, const std::string& jobName,
              const std::string& logPath) override;
};

// A non-modal OK / Cancel box.
class PlainPauseQuestion final : public PauseQuestion
{
public:
    ~PlainPauseQuestion() override;
    void Open(QWidget* owner, const std::string& jobName, int itemCount,
              engine::PauseAnswer& answer) override;
    void Close() override;
    void Destroy() override;

private:
    QPointer<QMessageBox> m_box;
    engine::PauseAnswer* m_answer = nullptr;
};

} // namespace tervane::app
