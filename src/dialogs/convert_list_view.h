// The Convert tab's list: two columns whose cells show a file type's icon, its name and, below
// it, its extension, in blue for a type without conversion.
#pragma once

#include "dialogs/convert_info.h"

#include <QTreeWidget>

#include <cstdint>

namespace tervane::dialogs {

class ConvertListView final : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ConvertListView(QWidget* parent = nullptr);

    // Icons square with a side of three times the font's pixel height; rows as high.
    int IconSide() const;

    // Rebuilds one row's cells from a choice (device side first for direction 2).
    void SetRow(QTreeWidgetItem* row, const TConvertInfo& info, int32_t direction, bool blue);

    // The cell markup of a row and column, and whether it is the blue kind.
    static QString CellMarkup(const QTreeWidgetItem* row, int column);
    static bool CellIsBlue(const QTreeWidgetItem* row, int column);

    // The second column asks for at most half of the list's width.
    int sizeHintForColumn(int column) const override;

private:
    // Room for icons only while a row has one: without an icon theme the names start at the edge.
    void FitIconSpace();
};

} // namespace tervane::dialogs
