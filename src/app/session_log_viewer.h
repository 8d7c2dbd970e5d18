// The program's own window for the session log: it opens at the newest session and shows every
// job or one, all lines or the failures alone.
#pragma once

#include "app/session_log_lines.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace tervane::app {

class SessionLogViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit SessionLogViewer(QWidget* parent = nullptr);

    // Reads the log; false when it cannot be read. job preselects that job's lines.
    bool Load(const QString& path, const QString& job = {});

    QComboBox& JobChoice() { return *m_job; }
    QCheckBox& FailuresOnly() { return *m_failuresOnly; }
    QPlainTextEdit& Text() { return *m_text; }
    // The line shown at the top of the view.
    QString TopLine() const;

private:
    void Show();

    std::vector<std::string> m_lines;
    QComboBox* m_job = nullptr;
    QCheckBox* m_failuresOnly = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace tervane::app
