// SIGTERM and SIGHUP (logout, shutdown, a closed terminal) as a Qt signal on the event loop, so
// that the program ends the way its Exit command does instead of dying with unsaved settings.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tervane::app {

class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    // Catches SIGTERM and SIGHUP while the object lives; only one may exist at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool Installed() const { return m_installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace tervane::app
