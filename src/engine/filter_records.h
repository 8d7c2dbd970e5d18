// The two records the conversion component fills for the program: fixed arrays of
// NUL-terminated UTF-8 texts at fixed offsets, so that the component and the program agree on
// them whatever compiler built either side.
#pragma once

#include <cstddef>

namespace tervane::engine {

// Directions of the component: what a filter reads and what it writes.
constexpr int kVarnockToDevice = 0; // PC file in, device file out
constexpr int kVarnockToPc = 1;     // device file in, PC file out

// GetFilterTypes answers at most this many records.
constexpr int kMaxFilterTypes = 50;

constexpr std::size_t kExtSize = 257;
constexpr std::size_t kFilterIdSize = 40;
constexpr std::size_t kTypeNameSize = 80;

// One file type the component converts in a direction.
struct TFilterType
{
    char Ext[kExtSize];                // with its dot, e.g. ".png"
    char DefaultFilter[kFilterIdSize]; // identifier of the type's default filter
    char TypeName[kTypeNameSize];      // display name; may be empty
};

// One filter.
struct TFilterInfo
{
    char Filter[kFilterIdSize];
    char SrcExt[kExtSize];
    char SrcTypeName[kTypeNameSize];
    char DstExt[kExtSize];
    char DstTypeName[kTypeNameSize]; // may be empty
    char Unused[2];
};

static_assert(sizeof(TFilterType) == 377);
static_assert(offsetof(TFilterType, DefaultFilter) == 257);
static_assert(offsetof(TFilterType, TypeName) == 297);

static_assert(sizeof(TFilterInfo) == 716);
static_assert(offsetof(TFilterInfo, SrcExt) == 40);
static_assert(offsetof(TFilterInfo, SrcTypeName) == 297);
static_assert(offsetof(TFilterInfo, DstExt) == 377);
static_assert(offsetof(TFilterInfo, DstTypeName) == 634);

} // namespace tervane::engine
