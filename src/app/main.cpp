#include "app/command_line.h"
#include "app/program_session.h"
#include "system/credentials.h"
#include "system/shutdown.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto power = tervane::system::MakeLogindPowerControl();
    const auto secrets = tervane::system::MakeKeychainSecretStore();
    tervane::app::ProgramSession session(tervane::app::CommandLine::FromMain(argc, argv),
                                         {power.get(), secrets.get()});
    return session.Run();
}
