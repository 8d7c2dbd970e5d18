// Runs a program of the build as a child with extra environment variables, its output and errors
// collected together.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tervane::hostile {

struct ChildResult
{
    int ExitCode = -1; // -1 when it could not start or did not exit normally
    std::string Output;
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env);

} // namespace tervane::hostile
