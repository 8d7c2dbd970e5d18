/*
 * Shows a session log in a read-only text window with a job choice and a failures-only box above
 * it. Load reads the whole log into m_lines and fills the job choice from it; Show then filters
 * those lines again at each change of either control, without going back to the disk. Show also
 * scrolls to the newest session among the lines that passed. Scrolling and TopLine both rely on
 * one text block per log line and on wrapping being off.
 */
#include "app/session_log_viewer.h"

#include "app/message_text.h"
#include "dialogs/dialog_look.h"
#include "storage/log_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tervane::app {

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 480;

} // namespace

SessionLogViewer::SessionLogViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SessionLogViewer"));
    // Closing deletes the window, so it must be created with new, and a pointer kept to it is no
    // longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    dialogs::KeepDialogLook(*this);
    m_job = new QComboBox;
    m_job->setObjectName(QStringLiteral("cbJob"));
    auto* jobLabel = new QLabel(tr("&Job:"));
    jobLabel->setBuddy(m_job);
    m_failuresOnly = new QCheckBox(tr("&Failures only"));
    m_failuresOnly->setObjectName(QStringLiteral("cbFailuresOnly"));
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("mmSessionLog"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setAccessibleName(tr("Session log"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(jobLabel);
    filters->addWidget(m_job, 1);
    filters->addWidget(m_failuresOnly);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_text, 1);
    resize(kWidth, kHeight);
    connect(m_job, &QComboBox::currentIndexChanged, this, &SessionLogViewer::Show);
    connect(m_failuresOnly, &QCheckBox::toggled, this, &SessionLogViewer::Show);
}

bool SessionLogViewer::Load(const QString& path, const QString& job)
{
    m_lines.clear();
    if (storage::ReadLogLines(ToStd(path), m_lines) != storage::ReadLinesResult::Ok)
        return false;
    setWindowTitle(QFileInfo(path).fileName());
    // Clearing, filling and choosing would each signal a changed index and run Show on a
    // half-filled list. The signals stay blocked until Load returns, hence the direct call to Show
    // below.
    const QSignalBlocker blocker(m_job);
    m_job->clear();
    // The empty data becomes an empty filter.Job in Show, which lets every job through.
    m_job->addItem(tr("All jobs"), QString());
    for (const std::string& name : LogJobs(m_lines))
        m_job->addItem(ToQ(name), ToQ(name));
    // findData gives -1 for a job the log doesn't name; the choice then falls back to all jobs.
    const int chosen = job.isEmpty() ? 0 : m_job->findData(job);
    m_job->setCurrentIndex(chosen < 0 ? 0 : chosen);
    Show();
    return true;
}

void SessionLogViewer::Show()
{
    SessionLogFilter filter;
    filter.Job = ToStd(m_job->currentData().toString());
    filter.FailuresOnly = m_failuresOnly->isChecked();
    const std::vector<std::string> shown = FilterLogLines(m_lines, filter);
    QStringList text;
    for (const std::string& line : shown)
        text << ToQ(line);
    m_text->setPlainText(text.join(u'\n'));
    // The newest session at the top: scroll to the end, then back to its first line.
    const int start = static_cast<int>(NewestSessionStart(shown));
    m_text->moveCursor(QTextCursor::End);
    m_text->ensureCursorVisible();
    QTextCursor cursor(m_text->document()->findBlockByNumber(start));
    m_text->setTextCursor(cursor);
    m_text->ensureCursorVisible();
    // The scroll bar counts lines here, so the value start puts that line at the top. Near the end
    // it cannot go so far: with start 90 and a maximum of 80 the session begins ten lines below
    // the top.
    m_text->verticalScrollBar()->setValue(std::min(start, m_text->verticalScrollBar()->maximum()));
}

QString SessionLogViewer::TopLine() const
{
    // The scroll value serves as a block number, which holds only while lines are not wrapped.
    return m_text->document()->findBlockByNumber(m_text->verticalScrollBar()->value()).text();
}

} // namespace tervane::app
