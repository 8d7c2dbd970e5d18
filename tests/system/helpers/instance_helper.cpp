// A stand-in for the program's start-up in tests: it takes the command words the program takes
// ("end", "autoexec", "reg"; the first character of each argument is not examined), plays that
// role against the single instance of XDG_RUNTIME_DIR and otherwise becomes the running
// instance, printing "ready" and then every message it receives as "<msg> <wParam>"; 1124 ends
// it. Every start leaves a file "ran-<role>" in the runtime folder.
// "--send MSG WPARAM" hands one message to the running instance (exit 0 delivered, 2 not).

#include "common/sleeper.h"
#include "system/instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace tervane;

bool HasWord(const QStringList& arguments, const char* word)
{
    for (const QString& argument : arguments) {
        if (argument.mid(1).compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void LeaveTrace(const QString& role)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (folder.isEmpty())
        return; // only tests read the traces, and they always name the folder
    QSaveFile trace(QDir(folder).filePath(QStringLiteral("ran-") + role));
    if (trace.open(QIODevice::WriteOnly)) {
        trace.write(QCoreApplication::arguments().join(QLatin1Char(' ')).toUtf8());
        trace.commit(); // appears at once, complete
    }
}

int Serve(system::SingleInstance& instance)
{
    instance.SetMessageHandler([](int msg, int wParam) {
        std::printf("%d %d\n", msg, wParam);
        std::fflush(stdout);
        if (msg == system::kMsgEndRequest)
            QCoreApplication::quit();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const std::string path = system::DefaultInstancePath();

    if (arguments.size() == 3 && arguments[0] == QLatin1String("--send")) {
        return system::SendInstanceMessage(path, arguments[1].toInt(), arguments[2].toInt()) ? 0
                                                                                            : 2;
    }

    const QString role = HasWord(arguments, "end")        ? QStringLiteral("end")
                         : HasWord(arguments, "autoexec") ? QStringLiteral("autoexec")
                         : HasWord(arguments, "reg")      ? QStringLiteral("reg")
                                                          : QStringLiteral("normal");
    LeaveTrace(role);
    if (role == QLatin1String("reg"))
        system::SendRegistrationResult(path, HasWord(arguments, "autostart_on"));

    system::SingleInstance instance(path);
    switch (instance.Acquire()) {
    case system::InstanceResult::AlreadyRunning:
        if (role == QLatin1String("end")) {
            common::ThreadSleeper sleeper;
            system::SendEndRequest(path, sleeper);
        }
        return 1;
    case system::InstanceResult::Failed:
        std::fprintf(stderr, "%s\n", instance.ListenError().c_str());
        return 3;
    case system::InstanceResult::Acquired:
        break;
    }
    if (role == QLatin1String("end"))
        return 0;
    return Serve(instance);
}
