#include "app/command_line.h"
#include "app/program_session.h"
#include "app/program_usage.h"
#include "system/credentials.h"
#include "system/shutdown.h"

#include <QApplication>
#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    const auto commandLine = tervane::app::CommandLine::FromMain(argc, argv);
    if (const std::string answer = tervane::app::UsageAnswer(commandLine.Arguments());
        !answer.empty()) {
        std::cout << answer;
        return 0;
    }
    if (commandLine.RunsWithoutWindows()) {
        // Registering (often under another account, from a login) and passing on an end
        // request must work where no display can be reached.
        QCoreApplication application(argc, argv);
        tervane::app::ProgramSession session(commandLine, {});
        return session.Run();
    }
    QApplication application(argc, argv);
    // The desktop entry's name, so that the desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tervane.Tervane"));
    const auto power = tervane::system::MakeLogindPowerControl();
    const auto secrets = tervane::system::MakeKeychainSecretStore();
    tervane::app::ProgramSession session(commandLine, {power.get(), secrets.get()});
    return session.Run();
}
