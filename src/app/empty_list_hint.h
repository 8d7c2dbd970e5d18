// Over an empty job list of a shown device: a line saying there are no jobs yet and a button
// that adds one, so that a new user sees where to begin.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tervane::app {

class EmptyListHint final : public QWidget
{
    Q_OBJECT

public:
    // Lives on list's viewport; shown while list has no rows and add is enabled (a device is
    // shown and no run is going on). The button triggers add.
    EmptyListHint(QTreeWidget& list, QAction& add);

    QPushButton& AddButton() { return *m_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();

    QTreeWidget& m_list;
    QAction& m_add;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace tervane::app
