/*
 * Shows a job's error log and asks a question before a job with stock Qt widgets. The log viewer
 * runs its own event loop until it is closed. The question returns at once and reports later
 * through the caller's PauseAnswer, which must therefore live until the box has finished or
 * Destroy has dropped the pointer to it.
 */
#include "app/fallback_dialogs.h"

#include "app/message_text.h"
#include "dialogs/dialog_look.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tervane::app {

namespace {

constexpr int kMsgErrorFiles = 1040;
constexpr int kMsgPauseQuestion = 1219;

} // namespace

void PlainErrorLogViewer::Show(QWidget* owner, const QPoint& at, const std::string& jobName,
                               const std::string& logPath)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(QObject::tr("Error Log"));
    dialogs::KeepDialogLook(dialog);
    auto* heading = new QLabel(FormatMsg(kMsgErrorFiles, {ToQ(jobName)}));
    heading->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile file(ToQ(logPath));
    // A log that cannot be opened leaves the text empty; the window still appears with its
    // heading.
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(480, 320);
    dialog.move(at);
    dialog.exec();
}

PlainPauseQuestion::~PlainPauseQuestion()
{
    Destroy();
}

void PlainPauseQuestion::Open(QWidget* owner, const std::string& jobName, int itemCount,
                              engine::PauseAnswer& answer)
{
    // Drops an earlier box together with its answer, so that at most one box exists and none
    // writes to an old answer.
    Destroy();
    m_answer = &answer;
    QString text = FormatMsg(kMsgPauseQuestion, {ToQ(jobName), QString::number(itemCount)});
    text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    m_box = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm Run"), text,
                            QMessageBox::Ok | QMessageBox::Cancel, owner);
    // The job name is the user's text, never markup.
    m_box->setTextFormat(Qt::PlainText);
    dialogs::KeepDialogLook(*m_box);
    m_box->setWindowModality(Qt::NonModal);
    QObject::connect(m_box.data(), &QMessageBox::finished, m_box.data(), [this] {
        if (m_answer == nullptr || !m_box)
            return;
        // Accepted is stored before DialogOpen goes false, so that a thread that sees the dialog
        // closed finds the answer in place.
        m_answer->Accepted.store(m_box->standardButton(m_box->clickedButton()) ==
                                 QMessageBox::Ok);
        m_answer->DialogOpen.store(false);
    });
    m_box->show();
}

void PlainPauseQuestion::Close()
{
    // Hiding does not emit finished, so the answer stays untouched; the box itself lives on until
    // Destroy.
    if (m_box)
        m_box->hide();
}

void PlainPauseQuestion::Destroy()
{
    m_answer = nullptr;
    if (m_box)
        delete m_box.data();
}

} // namespace tervane::app
