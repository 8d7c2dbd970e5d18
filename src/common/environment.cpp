/*
 * Looks variables up through a function the caller supplies; an empty function object and an unset
 * variable both give empty text.
 */
#include "common/environment.h"

#include <cstdlib>

namespace tervane::common {

const char* ProcessEnv(const char* name)
{
    return std::getenv(name);
}

std::string EnvValue(const EnvLookup& lookup, const char* name)
{
    const char* value = lookup ? lookup(name) : nullptr;
    return value ? std::string(value) : std::string();
}

} // namespace tervane::common
