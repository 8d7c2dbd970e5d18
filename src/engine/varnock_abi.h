// The C interface of the conversion component library (libtervane-convert.so), shared by the
// library and by TVarnockControl, which loads it at run time. Texts are UTF-8; booleans are
// 32-bit integers (1 true, 0 false) so that either side may be built by another compiler.
#pragma once

#include "engine/filter_records.h"

#include <cstdint>

namespace tervane::engine {

// The events a conversion raises, as plain function pointers with a context the caller owns.
// Any pointer may be null.
struct VarnockEvents
{
    void* Context;
    void (*OnBiginConversion)(void* context);
    // percent 0..100; setting *cancel to 1 stops the conversion (it then fails).
    void (*OnConvertProgress)(void* context, int32_t percent, int32_t* cancel);
    void (*OnConvertError)(void* context, int32_t code, const char* description);
    void (*OnConvertLoss)(void* context, const char* description);
};

// Codes of OnConvertError.
enum VarnockErrorCode : int32_t
{
    kVarnockUnknownFilter = 1,
    kVarnockCannotRead = 2,
    kVarnockInvalidSource = 3,
    kVarnockCannotWrite = 4,
    kVarnockCancelled = 5,
    kVarnockNotReady = 6,
};

// owner: the window that shows the conversions, or null.
using VarnockFilterInitFn = int32_t (*)(void* owner);
using VarnockFilterUnintFn = void (*)();
// Writes at most max records; returns how many.
using VarnockGetFilterTypesFn = int32_t (*)(int32_t direction, TFilterType* buffer, int32_t max);
// The identifiers for an extension, joined by '|', into buffer (always NUL-terminated when
// bufferSize > 0); returns the full length without the NUL, like snprintf.
using VarnockGetFiltersGuidFn = int32_t (*)(int32_t direction, const char* extension, char* buffer,
                                            int32_t bufferSize);
using VarnockGetInfoFn = int32_t (*)(const char* filterId, int32_t direction, TFilterInfo* info);
// Synchronous; returns 1 when the destination was written. A failure has raised OnConvertError
// and left no destination file.
using VarnockConvertFileFn = int32_t (*)(const char* filterId, const char* sourcePath,
                                         const char* destPath, const VarnockEvents* events);

// The library's file name in the install folder.
inline constexpr const char* kVarnockLibraryName = "libtervane-convert.so";

} // namespace tervane::engine
