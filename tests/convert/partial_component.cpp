// A component that lacks GetInfo, so that loading it must fail and name the missing entry.
#include <cstdint>

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int32_t FilterInit(void*)
{
    return 1;
}
PARTIAL_EXPORT void FilterUnint() {}
PARTIAL_EXPORT int32_t GetFilterTypes(int32_t, void*, int32_t)
{
    return 0;
}
PARTIAL_EXPORT int32_t GetFiltersGUID(int32_t, const char*, char*, int32_t)
{
    return 0;
}
PARTIAL_EXPORT int32_t ConvertFile(const char*, const char*, const char*, const void*)
{
    return 0;
}
