// The entry points the program binds with dlopen/dlsym.
#include "convert/conversion_events.h"
#include "convert/conversion_runner.h"
#include "convert/filter_catalog.h"
#include "convert/image_filters.h"

#include "engine/varnock_abi.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#define VARNOCK_EXPORT extern "C" __attribute__((visibility("default")))

using tervane::convert::AllFilters;
using tervane::convert::ConversionEvents;
using tervane::convert::FilterEntry;
using tervane::convert::FindFilter;
using tervane::convert::SameExtension;
using tervane::engine::TFilterInfo;
using tervane::engine::TFilterType;
using tervane::engine::VarnockEvents;

namespace {

// Copies text into a fixed array, cut to fit, always NUL-terminated.
template <std::size_t N> void CopyText(char (&target)[N], const char* text)
{
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

const FilterEntry* DefaultFilterFor(int32_t direction, const char* extension)
{
    for (const FilterEntry& filter : AllFilters()) {
        if (filter.Direction == direction && filter.IsDefault &&
            SameExtension(filter.SrcExt, extension)) {
            return &filter;
        }
    }
    return nullptr;
}

} // namespace

VARNOCK_EXPORT int32_t FilterInit(void* /*owner*/)
{
    return tervane::convert::ImageCodecsAvailable() ? 1 : 0;
}

VARNOCK_EXPORT void FilterUnint() {}

VARNOCK_EXPORT int32_t GetFilterTypes(int32_t direction, TFilterType* buffer, int32_t max)
{
    if (buffer == nullptr || max <= 0) {
        return 0;
    }
    max = std::min(max, tervane::engine::kMaxFilterTypes);
    int32_t count = 0;
    for (const FilterEntry& filter : AllFilters()) {
        if (count == max) {
            break;
        }
        if (filter.Direction != direction) {
            continue;
        }
        const bool listed = std::any_of(buffer, buffer + count, [&](const TFilterType& type) {
            return SameExtension(type.Ext, filter.SrcExt);
        });
        if (listed) {
            continue;
        }
        TFilterType& type = buffer[count++];
        std::memset(&type, 0, sizeof type);
        CopyText(type.Ext, filter.SrcExt);
        const FilterEntry* byDefault = DefaultFilterFor(direction, filter.SrcExt);
        CopyText(type.DefaultFilter, byDefault != nullptr ? byDefault->Id : filter.Id);
        CopyText(type.TypeName, filter.SrcTypeName);
    }
    return count;
}

VARNOCK_EXPORT int32_t GetFiltersGUID(int32_t direction, const char* extension, char* buffer,
                                      int32_t bufferSize)
{
    std::string joined;
    if (extension != nullptr) {
        for (const FilterEntry& filter : AllFilters()) {
            if (filter.Direction == direction && SameExtension(filter.SrcExt, extension)) {
                if (!joined.empty()) {
                    joined += '|';
                }
                joined += filter.Id;
            }
        }
    }
    if (buffer != nullptr && bufferSize > 0) {
        const std::size_t length = std::min(joined.size(), std::size_t(bufferSize) - 1);
        std::memcpy(buffer, joined.data(), length);
        buffer[length] = '\0';
    }
    return static_cast<int32_t>(joined.size());
}

VARNOCK_EXPORT int32_t GetInfo(const char* filterId, int32_t direction, TFilterInfo* info)
{
    if (filterId == nullptr || info == nullptr) {
        return 0;
    }
    const FilterEntry* filter = FindFilter(filterId);
    if (filter == nullptr || filter->Direction != direction) {
        return 0;
    }
    std::memset(info, 0, sizeof *info);
    CopyText(info->Filter, filter->Id);
    CopyText(info->SrcExt, filter->SrcExt);
    CopyText(info->SrcTypeName, filter->SrcTypeName);
    CopyText(info->DstExt, filter->DstExt);
    CopyText(info->DstTypeName, filter->DstTypeName);
    return 1;
}

VARNOCK_EXPORT int32_t ConvertFile(const char* filterId, const char* sourcePath,
                                   const char* destPath, const VarnockEvents* events)
{
    ConversionEvents sink(events);
    // Nothing may escape into a caller that knows only C.
    try {
        const FilterEntry* filter = filterId != nullptr ? FindFilter(filterId) : nullptr;
        if (filter == nullptr) {
            sink.Error(tervane::engine::kVarnockUnknownFilter,
                       std::string("There is no filter '") + (filterId ? filterId : "") + "'.");
            return 0;
        }
        if (sourcePath == nullptr || destPath == nullptr || *sourcePath == '\0' ||
            *destPath == '\0') {
            sink.Error(tervane::engine::kVarnockCannotRead, "No file to convert was given.");
            return 0;
        }
        return tervane::convert::RunConversion(*filter, sourcePath, destPath, sink) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        sink.Error(tervane::engine::kVarnockCannotRead, "Not enough memory for the conversion.");
    } catch (const std::exception& error) {
        sink.Error(tervane::engine::kVarnockCannotRead, error.what());
    }
    return 0;
}
