// How the program ends: an end asked for during a run waits for the run's last step, the window
// closed while a tray icon exists only hides, and the last close saves what must be kept and
// ends the event loop, visible or hidden.
#pragma once

namespace tervane::app {

// What ending asks of the window.
class ProgramEndHost
{
public:
    virtual bool RunActive() const = 0;
    // The program lives on in the tray when its window is closed.
    virtual bool HasTrayIcon() const = 0;
    virtual void HideWindow() = 0;
    virtual void CloseWindow() = 0;
    // Stops the timers, saves the settings and the job order, and lets the device library go.
    virtual void ReleaseForEnd() = 0;

protected:
    ~ProgramEndHost() = default;
};

class ProgramEnd final
{
public:
    explicit ProgramEnd(ProgramEndHost& host) : m_host(host) {}

    bool Closing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }

    // Ends the program: waits for a run to finish (without stopping it), then closes the window.
    void End();
    // A run has ended: an end asked for meanwhile goes on now.
    void RunEnded();
    // The window is asked to close; true when it may.
    bool CloseRequested();

private:
    void Finish();

    ProgramEndHost& m_host;
    bool m_closing = false;
    bool m_endPending = false;
    bool m_released = false;
};

} // namespace tervane::app
