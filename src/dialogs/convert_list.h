// The conversion assignment of a job: the file types the component offers with the filter
// chosen for each, the stored entries applied to them, and the pick list's choices for one type.
#pragma once

#include "dialogs/convert_info.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervane::engine {
class TVarnockControl;
}

namespace tervane::dialogs {

// The desktop's description and icon of files with an extension (".png"), looked up by name only.
QString ShellTypeName(const std::string& extension);
// The icon names asked of the desktop's icon theme: the type's own, then its generic one; none for
// an extension the desktop does not know.
QStringList ShellIconNames(const std::string& extension);
// Null where the theme has neither icon: no picture rather than a meaningless one.
QIcon ShellIcon(const std::string& extension);

// One cell: the type name over "(*<ext>)", in blue for a type without conversion.
QString ConvertCellText(const std::string& typeName, const std::string& extension, bool blue);

// The component's file types for direction (0 both ways, 1 to the device, 2 to the PC), with
// each type's default filter when presetDefaults; for both ways only the types that have a
// round trip back to the same PC extension.
std::vector<TConvertInfo> BuildConvertList(engine::TVarnockControl& control, int32_t direction,
                                           bool presetDefaults);

// Applies stored entries to list. Broken entries (message 1058) and entries for types the list
// lacks (message 1055) are reported through showError and dropped.
void ApplyStoredFilters(engine::TVarnockControl& control, std::vector<TConvertInfo>& list,
                        const std::vector<std::string>& entries, int32_t direction,
                        const std::function<void(const QString&)>& showError);

// The entries to store, one per type.
std::vector<std::string> FiltersToEntries(const std::vector<TConvertInfo>& list);

// The pick list for one type: the choices, their lines ("name|(*ext)"), and the line matching
// the current choice. The first choice is always "no conversion".
struct FilterChoices
{
    std::vector<TConvertInfo> Choices;
    QStringList Lines;
    int Preselected = 0;
};
FilterChoices OpenChoices(engine::TVarnockControl& control, const TConvertInfo& current,
                          int32_t direction);

} // namespace tervane::dialogs
