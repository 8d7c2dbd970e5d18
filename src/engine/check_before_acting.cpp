/*
 * Decides whether a planned command may still run by looking at its files again just before it
 * acts. The command's kind selects the sides that matter; each selected side that the plan had
 * looked at is read afresh and compared with the record stored in the command. The PC side goes
 * first, and a result other than AsPlanned ends the check, so the device is not asked when the PC
 * side has already failed. The comparison works on two plain records and touches neither side.
 */
#include "engine/check_before_acting.h"

#include "device/rapi_func.h"
#include "device/wide_text.h"
#include "engine/file_times.h"

#include <sys/stat.h>

namespace tervane::engine {

namespace {

enum class Sides
{
    None,
    Pc,
    Ce,
    Both
};

// A kind that is not listed falls to None and passes unchecked, so a new command kind that touches
// files has to be added here.
Sides CheckedSides(TCommandKind kind)
{
    switch (kind) {
    case ckDeletePC:
        return Sides::Pc;
    case ckDeleteCE:
        return Sides::Ce;
    case ckCopyToPC:
    case ckCopyToCE:
    case ckConvertToPC:
    case ckConvertToCE:
    case ckMoveToPC:
    case ckMoveToCE:
    case ckConvertMoveToPC:
    case ckConvertMoveToCE:
        return Sides::Both;
    default:
        return Sides::None;
    }
}

} // namespace

TSeenItem PcItemNow(const std::string& path)
{
    TSeenItem now;
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link is judged by its own size and time, not by
    // those of its target.
    if (::lstat(path.c_str(), &info) != 0) {
        // These two errors prove that nothing is there. With another one, such as denied access,
        // Known stays false and the comparison answers Unknown instead of taking the file for
        // deleted.
        now.Known = errno == ENOENT || errno == ENOTDIR;
        return now;
    }
    now.Known = true;
    now.Present = true;
    now.IsDir = S_ISDIR(info.st_mode);
    now.Size = now.IsDir ? storage::kUnknownSize : static_cast<uint64_t>(info.st_size);
    now.Time = TimespecToFileTime(info.st_mtim);
    return now;
}

TSeenItem CeItemNow(const std::string& path, device::TRapiFunc& api)
{
    TSeenItem now;
    std::u16string wide;
    if (!device::ToWidePath(path, wide))
        return now;
    if (api.CeGetFileAttributes(wide.c_str()) == ce::INVALID_FILE_ATTRIBUTES) {
        // A failed attribute call may mean a missing item or a lost connection; it counts as a
        // known absence only while the device still answers.
        now.Known = api.FConnect();
        return now;
    }
    ce::CE_FIND_DATA data{};
    const ce::HANDLE find = api.CeFindFirstFile(wide.c_str(), &data);
    if (find == ce::INVALID_HANDLE_VALUE)
        return now;
    api.CeFindClose(find);
    now.Known = true;
    now.Present = true;
    now.IsDir = (data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast comes first
    // because shifting a 32-bit value by 32 is undefined.
    now.Size = now.IsDir ? storage::kUnknownSize
                         : (static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    now.Time = data.ftLastWriteTime;
    return now;
}

TPlanCheck CompareWithSeen(const TSeenItem& seen, const TSeenItem& now)
{
    if (!seen.Known)
        return TPlanCheck::AsPlanned; // the plan did not look: nothing to hold it to
    if (!now.Known)
        return TPlanCheck::Unknown;
    if (seen.Present != now.Present)
        return TPlanCheck::Changed;
    if (!seen.Present)
        return TPlanCheck::AsPlanned;
    if (seen.IsDir != now.IsDir)
        return TPlanCheck::Changed;
    // For a folder, being there is enough: its time moves whenever an entry is added or removed.
    if (seen.IsDir)
        return TPlanCheck::AsPlanned;
    if (seen.Size != storage::kUnknownSize && seen.Size != now.Size)
        return TPlanCheck::Changed;
    return FileTimeToU64(seen.Time) == FileTimeToU64(now.Time) ? TPlanCheck::AsPlanned
                                                               : TPlanCheck::Changed;
}

TPlanCheck CheckAgainstPlan(const TCopyCommand& command, RunContext& context, bool& unknownOnDevice)
{
    unknownOnDevice = false;
    const Sides sides = CheckedSides(command.Kind);
    if ((sides == Sides::Pc || sides == Sides::Both) && command.PCSeen.Known) {
        const TPlanCheck check = CompareWithSeen(command.PCSeen, PcItemNow(command.PCPath));
        if (check != TPlanCheck::AsPlanned)
            return check;
    }
    if ((sides == Sides::Ce || sides == Sides::Both) && command.CeSeen.Known) {
        const TPlanCheck check =
            CompareWithSeen(command.CeSeen, CeItemNow(command.CePath, context.Api));
        unknownOnDevice = check == TPlanCheck::Unknown;
        if (check != TPlanCheck::AsPlanned)
            return check;
    }
    return TPlanCheck::AsPlanned;
}

} // namespace tervane::engine
