// TFilterForm: the pick list of filters for one file type of the Convert tab. It pops up beside
// the row and closes on a double click, on Enter, or when it loses activation.
#pragma once

#include "dialogs/convert_list.h"

#include <QWidget>

class QListWidget;

namespace tervane::dialogs {

class TFilterForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TFilterForm(QWidget* parent = nullptr);

    // Fills the list for a type's current choice and preselects the matching line.
    void OpenChoices(engine::TVarnockControl& control, const TConvertInfo& current,
                     int32_t direction);
    void SetLineHeight(int height);

    // The selected line (-1 for none) and its choice.
    int SelectedLine() const;
    const TConvertInfo* SelectedChoice() const;
    const FilterChoices& Choices() const { return m_choices; }
    QListWidget* List() const { return m_list; }

    // Hides the list and reports it closed.
    void CloseChoices();

Q_SIGNALS:
    void Closed();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* m_list = nullptr;
    FilterChoices m_choices;
    int m_lineHeight = 0;
    bool m_closing = false;
};

} // namespace tervane::dialogs
