// Power suspension waits for a run: while a run goes on, the program holds the session
// manager's delay lock on sleep, and lets it go when the run has ended. After a resume the
// window is drawn again.
#pragma once

#include <QObject>

#include <memory>

namespace tervane::app {

class TMainForm;

// The session manager's sleep lock; tests replace it.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // False when no lock could be had (no session manager); sleep then goes on unhindered.
    virtual bool Acquire() = 0;
    virtual void Release() = 0;
    virtual bool Held() const = 0;

Q_SIGNALS:
    // The system is about to sleep (true) or has resumed (false).
    void prepareForSleep(bool sleeping);
};

// logind on the system bus: Inhibit("sleep", ..., "delay") and PrepareForSleep.
std::unique_ptr<SleepInhibitor> MakeLogindSleepInhibitor(QObject* parent = nullptr);

class SuspendGuard final : public QObject
{
    Q_OBJECT

public:
    SuspendGuard(TMainForm& form, SleepInhibitor& inhibitor);

private:
    void RunStarted();
    void RunEnded();
    void PrepareForSleep(bool sleeping);

    TMainForm& m_form;
    SleepInhibitor& m_inhibitor;
    bool m_running = false;
};

} // namespace tervane::app
