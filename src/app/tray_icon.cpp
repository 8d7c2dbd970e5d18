/*
 * Represents the main form in the desktop's notification area, as a QObject child of that form.
 * States, progress tips and balloons come in through the NotificationArea methods; the user's
 * actions go back out as ShowWindow, EndProgram or ShowLastRunReport. An event filter on the form
 * makes closing and minimising depend on m_available, which is settled once in the constructor.
 * After StopReacting the user's side stays off, since nothing here sets m_reacting to true again.
 */
#include "app/tray_icon.h"

#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/tray_pictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tervane::app {

TrayIcon::TrayIcon(TMainForm& form, std::function<bool()> available)
    : QObject(&form), m_form(form), m_menu(new QMenu(&form)),
      m_showWindow(new QAction(tr("&Show Window"), m_menu)),
      m_exit(new QAction(tr("E&xit"), m_menu)), m_icon(new QSystemTrayIcon(this)),
      m_available(available ? available() : QSystemTrayIcon::isSystemTrayAvailable())
{
    m_menu->setObjectName(QStringLiteral("pmTray"));
    m_showWindow->setObjectName(QStringLiteral("V2"));
    m_exit->setObjectName(QStringLiteral("Exit2"));
    m_menu->addAction(m_showWindow);
    m_menu->addSeparator();
    m_menu->addAction(m_exit);
    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(ProgramCaption());
    m_icon->setIcon(TrayIconPicture(TrayPicture::NotConnected));

    m_cycle.setInterval(kRunFrameMs);
    connect(&m_cycle, &QTimer::timeout, this, &TrayIcon::NextRunFrame);
    connect(m_showWindow, &QAction::triggered, this, &TrayIcon::ShowWindow);
    connect(m_exit, &QAction::triggered, &form, &TMainForm::EndProgram);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    ShowWindow();
            });
    // The balloon at a run's end leads to its report.
    connect(m_icon, &QSystemTrayIcon::messageClicked, &form, &TMainForm::ShowLastRunReport);
    // Exit waits, like every menu, while a run or its countdown goes on.
    connect(&form, &TMainForm::runningStateChanged, this,
            [this](bool running) { m_exit->setEnabled(m_reacting && !running); });
    form.installEventFilter(this);
    if (m_available)
        m_icon->show();
}

TrayIcon::~TrayIcon()
{
    m_form.removeEventFilter(this);
    // Clears the form's pointer only while it still names this object; a different notification
    // area set in the meantime is kept.
    if (m_form.Notification() == this)
        m_form.SetNotificationArea(nullptr);
}

void TrayIcon::SetTrayState(TrayState state)
{
    m_state = state;
    switch (state) {
    case TrayState::Running:
        // A repeated Running during a run changes nothing, so the animation goes on from its
        // current frame instead of jumping back to frame 0.
        if (!m_cycle.isActive()) {
            m_frame = 0;
            m_icon->setIcon(RunFramePicture(m_frame));
            m_cycle.start();
        }
        // Returns past the stop() at the end, which the other three states need so that the timer
        // does not paint a run frame over their picture.
        return;
    case TrayState::Connected:
        m_icon->setIcon(TrayIconPicture(TrayPicture::Connected));
        break;
    case TrayState::NotConnected:
        m_icon->setIcon(TrayIconPicture(TrayPicture::NotConnected));
        break;
    case TrayState::Countdown:
        m_icon->setIcon(TrayIconPicture(TrayPicture::Countdown));
        break;
    }
    m_cycle.stop();
}

void TrayIcon::NextRunFrame()
{
    // With four frames the index goes 0, 1, 2, 3 and then (3 + 1) % 4 = 0.
    m_frame = (m_frame + 1) % kRunFrameCount;
    m_icon->setIcon(RunFramePicture(m_frame));
}

void TrayIcon::ShowBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds)
{
    if (!m_available || !m_icon->supportsMessages())
        return;
    // A new message replaces the one still shown.
    m_icon->showMessage(title, text,
                        icon == BalloonIcon::Warning ? QSystemTrayIcon::Warning
                                                     : QSystemTrayIcon::Information,
                        seconds * 1000);
}

void TrayIcon::StopReacting()
{
    // The flag also keeps the runningStateChanged handler from enabling Exit again when a run
    // finishes after this call.
    m_reacting = false;
    m_showWindow->setEnabled(false);
    m_exit->setEnabled(false);
    m_icon->disconnect(this);
}

void TrayIcon::ShowWindow()
{
    // Once the program is ending the icon no longer brings the window back.
    if (!m_reacting || m_form.Closing())
        return;
    // showNormal both unhides the window and takes it out of the minimised state.
    m_form.showNormal();
    m_form.raise();
    m_form.activateWindow();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_form)
        return QObject::eventFilter(watched, event);
    // Returning true keeps the event from the form's own close handling. With a notification area,
    // or once the form is closing, the event passes through to the form unchanged.
    if (event->type() == QEvent::Close && !m_form.Closing() && !m_available) {
        // Nowhere to hide to: keep the program running within reach.
        event->ignore();
        m_form.showMinimized();
        return true;
    }
    // The isVisible test skips a window that is already hidden.
    if (event->type() == QEvent::WindowStateChange && m_available && m_form.isMinimized() &&
        m_form.isVisible()) {
        // Hidden after the state change has been handled.
        QMetaObject::invokeMethod(&m_form, &QWidget::hide, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::SetProgressTip(const QString& text)
{
    // An empty text puts the bare caption back; otherwise the text becomes a second line below it.
    m_icon->setToolTip(text.isEmpty() ? ProgramCaption() : ProgramCaption() + u'\n' + text);
}

} // namespace tervane::app
