/*
 * Runs one file conversion at a time through the control while a small tool window shows the file
 * names and the percentage. The constructor installs the event handlers, Init starts the
 * component, and Convert shows the window, makes the call and hides the window again. The outcome
 * is gathered in m_succeeded from three sources: the error event, an exception and the call's own
 * return value. The handlers capture this form, so they must be taken off the control before the
 * form is gone.
 */
#include "dialogs/progress_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/dialog_prompts.h"
#include "dialogs/message_text.h"
#include "engine/varnock_control.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tervane::dialogs {

namespace {

constexpr int kMsgFilterInitFailed = 1108;

QString FileNameOf(const std::string& path)
{
    return QFileInfo(FromUtf8(path)).fileName();
}

} // namespace

TProgressForm::TProgressForm(engine::TVarnockControl& control, DialogPrompts& prompts,
                             QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_control(control),
      m_prompts(prompts), m_mainWindow(mainWindow)
{
    setWindowTitle(tr("Progress on Conversion"));
    KeepDialogLook(*this);
    m_lbSourceFile = new QLabel(this);
    m_lbSourceFile->setObjectName(QStringLiteral("lbSourceFile"));
    m_lbDestFile = new QLabel(this);
    m_lbDestFile->setObjectName(QStringLiteral("lbDestFile"));
    m_lbDestFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("CoolGauge1"));
    m_gauge->setRange(0, 100);
    m_gauge->setFormat(QStringLiteral("%p%"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbSourceFile);
    layout->addWidget(m_lbDestFile);
    layout->addWidget(m_gauge);
    resize(360, 100);

    engine::VarnockHandlers handlers;
    handlers.OnConvertProgress = [this](int percent, bool&) {
        // QProgressBar ignores a value outside its range, so without the clamp a percent of 130
        // would leave the gauge at its earlier value instead of showing 100.
        m_gauge->setValue(std::clamp(percent, 0, 100));
        // The conversion holds the event loop, so the gauge paints at once.
        if (isVisible())
            m_gauge->repaint();
    };
    handlers.OnConvertError = [this](int, const std::string& description) {
        // The failure is recorded even in quiet mode; only the message is held back.
        m_succeeded = false;
        if (!m_quietMessages)
            m_prompts.Message(this, tr("Error"), FromUtf8(description), PromptIcon::Error);
    };
    // A loss leaves m_succeeded alone: a conversion that dropped some content can still count as a
    // success.
    handlers.OnConvertLoss = [this](const std::string& description) {
        if (!m_quietMessages)
            m_prompts.Message(this, tr("Information"), FromUtf8(description),
                              PromptIcon::Information);
    };
    m_control.SetHandlers(std::move(handlers));
}

TProgressForm::~TProgressForm()
{
    // The handlers go first, so that nothing FilterUnint sets off can call into a form that is
    // being destroyed.
    m_control.SetHandlers({});
    if (m_initialised)
        m_control.FilterUnint();
}

bool TProgressForm::Init()
{
    // The result is kept because the destructor calls FilterUnint only after a successful
    // FilterInit.
    m_initialised = m_control.FilterInit(this);
    if (!m_initialised) {
        m_prompts.Message(m_mainWindow, tr("Error"), Msg(kMsgFilterInitFailed),
                          PromptIcon::Error);
    }
    return m_initialised;
}

bool TProgressForm::Convert(const std::string& sourcePath, const std::string& destPath,
                            const std::string& filterId, bool quietMessages)
{
    m_quietMessages = quietMessages;
    m_lbSourceFile->setText(FileNameOf(sourcePath));
    m_lbDestFile->setText(QStringLiteral("-->> (TempDirectory) ") + FileNameOf(destPath));
    if (m_mainWindow != nullptr && !isVisible())
        move(m_mainWindow->geometry().center() - rect().center());
    show();
    m_gauge->setValue(0);
    // Success is assumed before the call, since the handlers and the checks below only ever turn
    // it to false.
    m_succeeded = true;
    QFile::remove(FromUtf8(destPath));

    // Stays set until the call and a possible exception message are over, so a close request
    // arriving in between does not hide the window.
    m_converting = true;
    bool written = false;
    try {
        written = m_control.ConvertFile(filterId, sourcePath, destPath);
    } catch (...) {
        m_prompts.Message(this, tr("Error"),
                          QStringLiteral("VarnockControl:ConvertFile:Got Exeption"),
                          PromptIcon::Error);
        m_succeeded = false;
    }
    // A call that wrote nothing is a failure even when no error event came.
    if (!written)
        m_succeeded = false;
    m_converting = false;
    m_firstDone = true;
    hide();
    return m_succeeded;
}

void TProgressForm::Convert(engine::ConversionHandOff& handOff)
{
    // Succeeded is written before Done, so code that watches Done finds the result ready.
    handOff.Succeeded = Convert(handOff.Source, handOff.Dest, handOff.FilterId,
                                handOff.QuietMessages);
    handOff.Done = true;
}

int TProgressForm::GaugePercent() const
{
    return m_gauge->value();
}

QString TProgressForm::SourceText() const
{
    return m_lbSourceFile->text();
}

QString TProgressForm::DestText() const
{
    return m_lbDestFile->text();
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // The user cannot close the window away from a conversion; afterwards closing hides it.
    event->ignore();
    // Before the first conversion has ended, a close request has no effect at all.
    if (m_firstDone && !m_converting)
        hide();
}

} // namespace tervane::dialogs
