// Running a system tool (ip, nmcli, nft, ss, getcap, journalctl) and reading what it prints.
// The folders it is looked up in are given, so that tests put fakes first.
#pragma once

#include <string>
#include <vector>

namespace tervane::link {

struct ProgramOutput
{
    bool Found = false; // the program exists in one of the folders
    int ExitCode = -1;
    std::string Out; // standard output; standard error is dropped
};

class ProgramRunner
{
public:
    virtual ~ProgramRunner() = default;
    virtual ProgramOutput Run(const std::vector<std::string>& argv) = 0;
};

// Looks argv[0] up in the folders, runs it with standard input from /dev/null and waits for it.
class SearchPathRunner final : public ProgramRunner
{
public:
    explicit SearchPathRunner(std::vector<std::string> folders);
    // The folders of a PATH value ("a:b:c").
    static std::vector<std::string> SplitPath(const std::string& path);
    ProgramOutput Run(const std::vector<std::string>& argv) override;

private:
    std::vector<std::string> m_folders;
};

} // namespace tervane::link
