// TCeGetSubDir: lists the sub-folders of one device folder on a short-lived thread, so that the
// folder browser stays responsive while the device answers.
#pragma once

#include <QThread>

#include <atomic>
#include <string>
#include <vector>

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::dialogs {

class TCeGetSubDir final : public QThread
{
    Q_OBJECT

public:
    // result is written only by the thread while it runs; the owner reads it after Finished
    // arrived or after wait().
    TCeGetSubDir(device::TRapiFunc& rapi, std::string path, std::vector<std::string>& result,
                 QObject* parent = nullptr);
    ~TCeGetSubDir() override;

    // Asks the thread to stop after the name it is adding.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // 1 when the listing completed, 0 when there was no device or it was stopped.
    int SuccessFlag() const { return m_success; }

Q_SIGNALS:
    // The done notice, delivered to the owner's thread.
    void Listed(int success);

protected:
    void run() override;

private:
    device::TRapiFunc& m_rapi;
    std::string m_path;
    std::vector<std::string>& m_result;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_success{0};
};

} // namespace tervane::dialogs
