// Starting a program in the background: no shell, no waiting, no zombie left behind.
#pragma once

#include <string>
#include <vector>

namespace tervane::devsim {

class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // Starts argv[0] (looked up in PATH) with the other words as arguments. False, with the
    // reason, when the program could not be started.
    virtual bool Start(const std::vector<std::string>& argv, std::string& error) = 0;
};

// Double fork: the program runs in a session of its own, its parent is gone at once and the
// caller reaps the short-lived middle process, so nothing waits for the program or leaves a
// zombie. Standard input and output go to /dev/null.
class DetachedStarter final : public ProcessStarter
{
public:
    bool Start(const std::vector<std::string>& argv, std::string& error) override;
};

} // namespace tervane::devsim
