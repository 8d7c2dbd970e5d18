#include "app/program_end.h"

#include <QCoreApplication>

namespace tervane::app {

void ProgramEnd::End()
{
    m_closing = true;
    if (m_host.RunActive()) {
        // The run is not interrupted; the end follows its last step.
        m_endPending = true;
        return;
    }
    Finish();
}

void ProgramEnd::RunEnded()
{
    if (m_endPending)
        Finish();
}

void ProgramEnd::Finish()
{
    m_endPending = false;
    m_closing = true;
    m_host.CloseWindow();
}

bool ProgramEnd::CloseRequested()
{
    if (!m_closing) {
        if (m_host.HasTrayIcon()) {
            // The program goes on in the tray.
            m_host.HideWindow();
            return false;
        }
        m_closing = true;
    }
    if (m_host.RunActive()) {
        m_endPending = true;
        return false;
    }
    if (!m_released) {
        m_released = true;
        m_host.ReleaseForEnd();
    }
    // A window hidden in the tray closes without Qt noticing a last window: end the loop here,
    // or the program (and its single-instance lock) would live on unseen.
    QCoreApplication::quit();
    return true;
}

} // namespace tervane::app
