#include "app/command_line.h"
#include "app/program_session.h"
#include "system/shutdown.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto power = tervane::system::MakeLogindPowerControl();
    tervane::app::ProgramSession session(tervane::app::CommandLine::FromMain(argc, argv),
                                         power.get());
    return session.Run();
}
