/*
 * Turns the file types and filters reported by the component into conversion rows, lays a job's
 * stored entries over them and lists the alternatives for one row. BuildConvertList has to run
 * first, because ApplyStoredFilters changes only rows that exist already; FiltersToEntries then
 * turns the rows back into text. A row is found by the extension its files start from: the
 * device's for direction 2, the PC's for 0 and 1. The lists belong to the caller, and only the
 * desktop's type database is kept between calls.
 */
#include "dialogs/convert_list.h"

#include "common/text_utils.h"
#include "dialogs/message_text.h"
#include "engine/varnock_control.h"
#include "storage/job_file.h"

#include <QMimeDatabase>

#include <algorithm>

namespace tervane::dialogs {

namespace {

using engine::kVarnockToDevice;
using engine::kVarnockToPc;
using engine::TFilterInfo;

constexpr int kMsgNoFilterFor = 1055;
// Appended straight to a type's line in the pick list, so any space before it has to be in the
// message.
constexpr int kMsgNoConversion = 1056;
constexpr int kMsgBrokenFilter = 1058;

// The component's name wins; the desktop is asked only when it is empty, and the result is empty
// if the desktop has none either. The name must not be null, since its first character is read.
std::string NameOr(const char* name, const std::string& extension)
{
    return name[0] != '\0' ? std::string(name) : ToUtf8(ShellTypeName(extension));
}

// Empty fields are dropped, so "A||B" gives A and B, and callers never look up an empty id.
std::vector<std::string> SplitIds(const std::string& ids)
{
    std::vector<std::string> fields;
    common::SplitField(ids, "|", fields);
    std::vector<std::string> result;
    for (std::string& field : fields) {
        if (!field.empty())
            result.push_back(std::move(field));
    }
    return result;
}

bool HasRoundTrip(engine::TVarnockControl& control, const std::string& pcExt)
{
    for (const std::string& there : SplitIds(control.GetFiltersGUID(kVarnockToDevice, pcExt))) {
        TFilterInfo out{};
        // An id the component lists but cannot describe is passed over, and the search goes on.
        if (!control.GetInfo(there, kVarnockToDevice, out))
            continue;
        for (const std::string& back : SplitIds(control.GetFiltersGUID(kVarnockToPc, out.DstExt))) {
            TFilterInfo in{};
            if (control.GetInfo(back, kVarnockToPc, in) &&
                common::SameTextAsciiNoCase(in.DstExt, pcExt))
                return true;
        }
    }
    return false;
}

// By the extension alone: the files are not at hand. An unknown extension has no type (not the
// catch-all binary type, whose icon would say nothing).
QMimeType MimeOf(const std::string& extension)
{
    static const QMimeDatabase database;
    QString name = FromUtf8(extension);
    // Accepts "png" as well as ".png"; both become the made-up file name "x.png" below.
    if (!name.startsWith(u'.'))
        name.prepend(u'.');
    // MatchExtension keeps Qt from opening the file, which does not exist.
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("x") + name, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type : QMimeType();
}

} // namespace

QString ShellTypeName(const std::string& extension)
{
    const QMimeType type = MimeOf(extension);
    return type.isValid() ? type.comment() : QString();
}

// Gives either no names or exactly two, which ShellIcon relies on when it reads both by index.
QStringList ShellIconNames(const std::string& extension)
{
    const QMimeType type = MimeOf(extension);
    if (!type.isValid())
        return {};
    return {type.iconName(), type.genericIconName()};
}

QIcon ShellIcon(const std::string& extension)
{
    const QStringList names = ShellIconNames(extension);
    if (names.isEmpty())
        return {};
    return QIcon::fromTheme(names[0], QIcon::fromTheme(names[1]));
}

QString ConvertCellText(const std::string& typeName, const std::string& extension, bool blue)
{
    // Names come from the component and the desktop: shown as text, never read as markup.
    const QString text = QStringLiteral("<p>") + FromUtf8(typeName).toHtmlEscaped() +
                         QStringLiteral("</p>(*") + FromUtf8(extension).toHtmlEscaped() +
                         QStringLiteral(")");
    // The list view swaps the quoted "clblue" and the plain <p> tag by exact text, so a change to
    // this markup needs the same change there.
    return blue ? QStringLiteral("<FONT color=\"clblue\">") + text + QStringLiteral("</FONT>")
                : text;
}

std::vector<TConvertInfo> BuildConvertList(engine::TVarnockControl& control, int32_t direction,
                                           bool presetDefaults)
{
    std::vector<TConvertInfo> list;
    // Both ways starts from the PC's types, just like the direction to the device.
    const bool toPc = direction == 2;
    for (const engine::TFilterType& type : control.GetFilterTypes(toPc ? kVarnockToPc
                                                                       : kVarnockToDevice)) {
        TConvertInfo info;
        const std::string name = NameOr(type.TypeName, type.Ext);
        // Both sides start out equal, so a row without a filter stands for files that keep their
        // type.
        info.PCExt = info.CeExt = type.Ext;
        info.PCTypeName = info.CeTypeName = name;
        if (presetDefaults) {
            TFilterInfo filter{};
            if (toPc) {
                // The id is kept even if GetInfo fails; the PC side then stays the same as the
                // device side.
                info.CeToPCFilter = type.DefaultFilter;
                if (control.GetInfo(info.CeToPCFilter, kVarnockToPc, filter)) {
                    info.PCExt = filter.DstExt;
                    info.PCTypeName = NameOr(filter.DstTypeName, info.PCExt);
                }
            } else {
                info.PCToCeFilter = type.DefaultFilter;
                if (control.GetInfo(info.PCToCeFilter, kVarnockToDevice, filter)) {
                    info.CeExt = filter.DstExt;
                    info.CeTypeName = NameOr(filter.DstTypeName, info.CeExt);
                }
            }
        }
        list.push_back(std::move(info));
    }
    if (direction == 0) {
        // PCExt is still the component's source extension here, because for direction 0 the
        // defaults above change only the device side.
        std::erase_if(list, [&control](const TConvertInfo& info) {
            return !HasRoundTrip(control, info.PCExt);
        });
    }
    return list;
}

// Entries are applied in order, so of two entries for the same type the later one wins. A bad
// entry is reported and the rest still apply.
void ApplyStoredFilters(engine::TVarnockControl& control, std::vector<TConvertInfo>& list,
                        const std::vector<std::string>& entries, int32_t direction,
                        const std::function<void(const QString&)>& showError)
{
    const bool toPc = direction == 2;
    for (const std::string& entry : entries) {
        storage::FilterEntry fields;
        if (!storage::ParseFilterEntry(entry, fields)) {
            showError(Msg(kMsgBrokenFilter));
            continue;
        }
        // Comes before the search, so an entry without a filter for this direction raises no
        // message, and its row keeps any default set earlier.
        if ((toPc ? fields.CeToPCFilter : fields.PCToCeFilter).empty())
            continue;
        const std::string& key = toPc ? fields.CeExt : fields.PCExt;
        // Compares the starting extension only, as the other side is what the entry may change.
        // Case is ignored for ASCII letters: ".TXT" finds ".txt".
        auto match = std::find_if(list.begin(), list.end(), [&](const TConvertInfo& info) {
            return common::SameTextAsciiNoCase(toPc ? info.CeExt : info.PCExt, key);
        });
        if (match == list.end()) {
            showError(FormatMsg(kMsgNoFilterFor, {FromUtf8(key)}));
            continue;
        }
        TFilterInfo filter{};
        if (toPc) {
            match->PCExt = fields.PCExt;
            match->CeToPCFilter = fields.CeToPCFilter;
            // Needed for the type name alone. The stored filter stays in the row when the
            // component does not know it, and the name then comes from the desktop.
            const bool known = control.GetInfo(fields.CeToPCFilter, kVarnockToPc, filter);
            match->PCTypeName = NameOr(known ? filter.DstTypeName : "", match->PCExt);
        } else {
            match->CeExt = fields.CeExt;
            match->PCToCeFilter = fields.PCToCeFilter;
            // Only a job that syncs both ways takes the filter back from the entry; for direction
            // 1 the row's own value stays.
            if (direction == 0)
                match->CeToPCFilter = fields.CeToPCFilter;
            const bool known = control.GetInfo(fields.PCToCeFilter, kVarnockToDevice, filter);
            match->CeTypeName = NameOr(known ? filter.DstTypeName : "", match->CeExt);
        }
    }
}

std::vector<std::string> FiltersToEntries(const std::vector<TConvertInfo>& list)
{
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (const TConvertInfo& info : list) {
        // The values go in by position, and all four are strings, so two swapped ones would still
        // compile. Rows without a filter are written too.
        entries.push_back(storage::FormatFilterEntry(
            {info.PCExt, info.CeExt, info.PCToCeFilter, info.CeToPCFilter}));
    }
    return entries;
}

// Lines and Choices grow together, so a line's index is also the index of its choice. Filters that
// cannot be described are skipped before either list grows.
FilterChoices OpenChoices(engine::TVarnockControl& control, const TConvertInfo& current,
                          int32_t direction)
{
    FilterChoices result;
    const bool toPc = direction == 2;
    const auto line = [](const std::string& name, const std::string& extension) {
        return FromUtf8(name) + QStringLiteral("|(*") + FromUtf8(extension) + QStringLiteral(")");
    };

    TConvertInfo none;
    // Both sides take the starting type, which drops whatever conversion the current choice has.
    none.PCExt = none.CeExt = toPc ? current.CeExt : current.PCExt;
    none.PCTypeName = none.CeTypeName = toPc ? current.CeTypeName : current.PCTypeName;
    result.Lines.append(line(none.PCTypeName, none.PCExt) + Msg(kMsgNoConversion));
    result.Choices.push_back(none);

    const std::vector<std::string> ids =
        SplitIds(control.GetFiltersGUID(toPc ? kVarnockToPc : kVarnockToDevice,
                                        toPc ? current.CeExt : current.PCExt));
    if (direction == 1) {
        for (const std::string& id : ids) {
            TFilterInfo info{};
            if (!control.GetInfo(id, kVarnockToDevice, info))
                continue;
            TConvertInfo choice;
            choice.PCExt = info.SrcExt;
            choice.CeExt = info.DstExt;
            choice.PCToCeFilter = id;
            choice.PCTypeName = NameOr(info.SrcTypeName, choice.PCExt);
            choice.CeTypeName = NameOr(info.DstTypeName, choice.CeExt);
            result.Lines.append(line(choice.CeTypeName, choice.CeExt));
            result.Choices.push_back(std::move(choice));
        }
    } else if (direction == 2) {
        for (const std::string& id : ids) {
            TFilterInfo info{};
            if (!control.GetInfo(id, kVarnockToPc, info))
                continue;
            TConvertInfo choice;
            // Mirrors the branch above: the filter's source is now the device side, and the line
            // shows the PC type it produces.
            choice.CeExt = info.SrcExt;
            choice.PCExt = info.DstExt;
            choice.CeToPCFilter = id;
            choice.CeTypeName = NameOr(info.SrcTypeName, choice.CeExt);
            choice.PCTypeName = NameOr(info.DstTypeName, choice.PCExt);
            result.Lines.append(line(choice.PCTypeName, choice.PCExt));
            result.Choices.push_back(std::move(choice));
        }
    } else {
        // The outward filters are collected first, then each is paired with its ways back.
        std::vector<TFilterInfo> outward;
        for (const std::string& id : ids) {
            TFilterInfo info{};
            if (control.GetInfo(id, kVarnockToDevice, info))
                outward.push_back(info);
        }
        for (const TFilterInfo& there : outward) {
            // Each pair that ends at the current PC extension is a choice of its own: two filters
            // from .md to .txt and two from .txt to .md give four lines.
            for (const std::string& back :
                 SplitIds(control.GetFiltersGUID(kVarnockToPc, there.DstExt))) {
                TFilterInfo in{};
                if (!control.GetInfo(back, kVarnockToPc, in) ||
                    !common::SameTextAsciiNoCase(in.DstExt, current.PCExt))
                    continue;
                TConvertInfo choice;
                choice.PCExt = there.SrcExt;
                choice.CeExt = there.DstExt;
                // Taken from the filter's own record, since the list of ids is not carried along
                // with outward.
                choice.PCToCeFilter = there.Filter;
                choice.CeToPCFilter = back;
                choice.PCTypeName = NameOr(in.DstTypeName, choice.PCExt);
                choice.CeTypeName = NameOr(there.DstTypeName, choice.CeExt);
                result.Lines.append(line(choice.CeTypeName, choice.CeExt));
                result.Choices.push_back(std::move(choice));
            }
        }
    }

    // An empty filter matches the first choice, "no conversion". A filter that is no longer
    // offered matches nothing and leaves Preselected at 0, the same line.
    const std::string& wanted = toPc ? current.CeToPCFilter : current.PCToCeFilter;
    for (std::size_t i = 0; i < result.Choices.size(); ++i) {
        const TConvertInfo& choice = result.Choices[i];
        if (common::SameTextAsciiNoCase(toPc ? choice.CeToPCFilter : choice.PCToCeFilter,
                                        wanted)) {
            result.Preselected = static_cast<int>(i);
            break;
        }
    }
    return result;
}

} // namespace tervane::dialogs
