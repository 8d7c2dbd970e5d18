// Reading the process environment through a replaceable function, so that code which depends on
// environment variables can be exercised without changing the test process's own environment.
#pragma once

#include <functional>
#include <string>

namespace tervane::common {

// Returns the value of a variable, or nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// The real environment (std::getenv).
const char* ProcessEnv(const char* name);

// The value of a variable, empty when it is not set.
std::string EnvValue(const EnvLookup& lookup, const char* name);

} // namespace tervane::common
