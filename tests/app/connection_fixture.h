// Devices for the connection and scheduling tests: simulated devices on temporary roots,
// plugged in and out with the simulator's command, and a notification area that records what
// the window shows in it.
#pragma once

#include "app/job_list_view.h"
#include "app/notification_area.h"
#include "app_test_support.h"

#include <QLabel>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tervane::app::test {

// Plugs simulated devices in and out and records what the window tells the notification area.
// SimulatedDevices turns a request into one shell command for the simulator and answers whether
// that command exited with 0. RecordingTray appends what it is given to public lists, which a test
// reads back or clears between two steps.
class SimulatedDevices
{
public:
    explicit SimulatedDevices(const TestFolders& folders) : m_folders(folders) {}
    // Unplugs at the end of the object's life, so that a device left connected by a failed test
    // does not reach the next one.
    ~SimulatedDevices() { Disconnect(); }

    static bool Available()
    {
        return std::filesystem::exists(BinDir() + "/tervane-devsim") &&
               std::filesystem::exists(BinDir() + "/libtervane-devsim.so");
    }

    // A device whose files live in a folder of its own; identName is what it calls itself.
    bool Create(const std::string& name, const std::string& identName)
    {
        const std::string root = m_folders.Path("devices/" + name);
        std::filesystem::create_directories(root);
        return Tool({"create", name, "--root", root, "--device-name", identName});
    }
    bool Connect(const std::string& name) { return Tool({"connect", name}); }
    bool Disconnect() { return Tool({"disconnect"}); }

private:
    static std::string Quoted(const std::string& word)
    {
        std::string quoted = "'";
        // Within single quotes the shell treats the quote itself as the one special character. It
        // is written by closing the string, adding an escaped quote and opening again: it's
        // becomes 'it'\''s'.
        for (char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    bool Tool(const std::vector<std::string>& words)
    {
        std::string command = Quoted(BinDir() + "/tervane-devsim");
        for (const std::string& word : words)
            command += " " + Quoted(word);
        // The tool's output is dropped, so a failed command shows as nothing more than false.
        command += " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // A reference, not a copy: the folders must outlive this object.
    const TestFolders& m_folders;
};

struct Balloon
{
    QString Title;
    QString Text;
    BalloonIcon Icon;
};

class RecordingTray final : public NotificationArea
{
public:
    void SetTrayState(TrayState state) override { States.push_back(state); }
    void ShowBalloon(const QString& title, const QString& text, BalloonIcon icon,
                     int seconds) override
    {
        Balloons.push_back({title, text, icon});
        // Clearing Balloons between two steps does not reset this maximum.
        LongestBalloon = std::max(LongestBalloon, seconds);
    }
    void SetProgressTip(const QString& text) override { Tips << text; }

    // With nothing recorded yet the answer is NotConnected, as back() must not be called on an
    // empty vector.
    TrayState State() const { return States.empty() ? TrayState::NotConnected : States.back(); }
    QStringList BalloonTexts() const
    {
        QStringList texts;
        for (const Balloon& balloon : Balloons)
            texts << balloon.Title + QStringLiteral(": ") + balloon.Text;
        return texts;
    }

    std::vector<TrayState> States;
    std::vector<Balloon> Balloons;
    int LongestBalloon = 0;
    QStringList Tips;
};

} // namespace tervane::app::test
