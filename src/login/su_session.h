// Running a command as another user through su on a pseudo-terminal: su asks for the password
// on the terminal, where it is written once and nowhere else.
#pragma once

#include <string>
#include <vector>

namespace tervane::login {

enum class SuOutcome
{
    Started, // the account took the password and the command runs
    Refused, // su ended without starting the command (wrong password, unknown account)
    Failed,  // su could not be run, or did not answer in time
};

struct SuRequest
{
    std::string User;
    std::string Password;           // wiped before RunAsUser returns
    std::vector<std::string> Words; // the command and its arguments
    int TimeoutMs = 60000;
};

// Returns once the outcome is known; a started command keeps running, its terminal drained in
// the background.
SuOutcome RunAsUser(SuRequest& request);

} // namespace tervane::login
