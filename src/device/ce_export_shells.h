// The exported C shells of a device library, one per line of ce_entry_points.h: each passes its
// arguments to the function of the same name and type in the library's namespace
// `implementation`, so a library that lacks one, or gives it another type, does not compile.
// Expand TERVANE_CE_EXPORT_SHELLS() at global scope, after `using namespace tervane::ce;`.
#pragma once

#include "device/ce_api.h"

#include <type_traits>

#define TERVANE_CE_EXPORT_SHELL(name, ret, params, args, unbound)                                  \
    static_assert(std::is_same_v<decltype(implementation::name), FN_##name>, #name);               \
    extern "C" __attribute__((visibility("default"))) ret name params                              \
    {                                                                                              \
        return implementation::name args;                                                          \
    }
#define TERVANE_CE_EXPORT_SHELLS() TERVANE_CE_ENTRY_POINTS(TERVANE_CE_EXPORT_SHELL)
