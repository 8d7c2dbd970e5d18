/*
 * Turns the argument list into RunOptions and supplies the usage text. ParseRunOptions walks the
 * arguments once, setting switches and collecting the rest as positional; the checks that need the
 * whole line come after the loop, so options may stand before or after the target. When it returns
 * false, error holds the message and options may be half filled, so the options are meaningful
 * only after true.
 */
#include "run/run_options.h"

namespace tervane::run {

namespace {

// Accepts "--data-dir=/x" and "--data-dir /x". In the second form i moves on to the value, so the
// caller's loop does not see it again as an argument; whatever comes next is taken, even if it
// starts with a dash. An empty value is refused in both forms, so "--data-dir=" fails.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& option,
               std::string& value, std::string& error)
{
    const std::string& arg = args[i];
    if (arg.size() > option.size() && arg.compare(0, option.size() + 1, option + "=") == 0) {
        value = arg.substr(option.size() + 1);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        error = option + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = option + " needs a value";
        return false;
    }
    return true;
}

// The "=" belongs to the prefix, so "--data-dirs" does not pass for "--data-dir" and is reported
// as unknown.
bool Is(const std::string& arg, const std::string& option)
{
    return arg == option || arg.rfind(option + "=", 0) == 0;
}

} // namespace

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options, std::string& error)
{
    // Starts from the defaults, so nothing from an earlier use of the same object survives.
    options = RunOptions();
    bool all = false;
    bool automatic = false;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument, a lone "-" and everything after "--" count as positional. That way a
        // device whose name starts with a dash can still be given: "-- -pda:Docs".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--dry-run") {
            options.DryRun = true;
        } else if (arg == "--yes" || arg == "-y") {
            options.Yes = true;
        } else if (arg == "--allow-mass-delete") {
            options.AllowMassDelete = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.Quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--all") {
            all = true;
        } else if (arg == "--auto") {
            automatic = true;
        } else if (Is(arg, "--data-dir")) {
            if (!TakeValue(args, i, "--data-dir", options.DataDir, error))
                return false;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Help and version need no target, so they return before the checks below. An unknown option
    // anywhere on the line has already failed inside the loop.
    if (options.Help || options.Version)
        return true;
    if (all && automatic) {
        error = "--all and --auto exclude each other";
        return false;
    }
    if (positional.size() != 1) {
        error = positional.empty() ? "nothing to run" : "too many arguments";
        return false;
    }
    const std::string& target = positional.front();
    // Here the whole target is the device name, colons included: "--all PDA:2" means device
    // "PDA:2", and Job stays empty.
    if (all || automatic) {
        options.Target = all ? RunTarget::AllJobs : RunTarget::Automatic;
        options.Device = target;
        if (options.Device.empty()) {
            error = "no device named";
            return false;
        }
        return true;
    }
    // A job name never holds a colon, a device name may: split at the last one.
    const size_t colon = target.rfind(':');
    if (colon == std::string::npos) {
        error = "expected DEVICE:JOB, --all DEVICE or --auto DEVICE";
        return false;
    }
    options.Target = RunTarget::OneJob;
    // "PDA:2:Docs" gives device "PDA:2" and job "Docs".
    options.Device = target.substr(0, colon);
    options.Job = target.substr(colon + 1);
    // ":Docs" and "PDA:" do contain a colon but leave one side empty.
    if (options.Device.empty() || options.Job.empty()) {
        error = "expected DEVICE:JOB with both names";
        return false;
    }
    return true;
}

std::string UsageText()
{
    // Nothing ties this text to the parser or to the exit code constants, so a new option or code
    // has to be added here as well.
    return "usage: tervane-run [OPTIONS] DEVICE:JOB     run one job\n"
           "       tervane-run [OPTIONS] --all DEVICE   run every job of the device\n"
           "       tervane-run [OPTIONS] --auto DEVICE  run what an automatic run takes\n"
           "options:\n"
           "  --dry-run        plan and print the commands; change nothing\n"
           "  --yes            answer yes to the question before a job\n"
           "  --allow-mass-delete\n"
           "                   run a job even when it would delete many items (the guard of\n"
           "                   [Option] MassDeleteGuard refuses it otherwise)\n"
           "  --quiet          print only errors\n"
           "  --data-dir DIR   the data directory (else TERVANE_DATA_DIR, else the default)\n"
           "  --help, --version\n"
           "                   print this text or the version and end\n"
           "exit codes: 0 all commands succeeded, 1 some failed or a job was refused, 2 bad\n"
           "usage, unknown device or job, unreadable data, 3 device not connected, disconnected\n"
           "or stopped, 4 another run is active, 5 nothing failed but both sides had changed\n"
           "some item (the newer copy won, the other was kept under a conflict name)\n";
}

} // namespace tervane::run
