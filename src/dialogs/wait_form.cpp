/*
 * Builds a stay-on-top dialog whose label is toggled by a repeating timer, and turns a click on
 * its button into the StopClicked signal, leaving it to the receiver to act on that signal and
 * close the dialog.
 */
#include "dialogs/wait_form.h"

#include "dialogs/dialog_look.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tervane::dialogs {

namespace {

constexpr int kBlinkMs = 500;

} // namespace

TWaitForm::TWaitForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(tr("대기"));
    KeepDialogLook(*this);
    m_label = new QLabel(tr("Getting Folder's info, now"), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_btStop = new QPushButton(tr("정지"), this);
    m_btStop->setObjectName(QStringLiteral("btStop"));
    m_blink = new QTimer(this);
    m_blink->setInterval(kBlinkMs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_btStop, 0, Qt::AlignHCenter);

    // Blinking keeps the label's place so that the window does not jump.
    auto policy = m_label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_label->setSizePolicy(policy);
    // While the dialog itself is hidden, isVisible is false, so a tick then just asks for the
    // label to be shown.
    connect(m_blink, &QTimer::timeout, this, [this] { m_label->setVisible(!m_label->isVisible()); });
    connect(m_btStop, &QPushButton::clicked, this, &TWaitForm::StopClicked);
    m_blink->start();
}

} // namespace tervane::dialogs
