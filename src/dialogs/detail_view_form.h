// TDetailViewForm: the items of a run with their action and outcome, beside the main window.
// One instance lives as long as the program.
#pragma once

#include "engine/records.h"

#include <QWidget>

#include <string>

class QStatusBar;
class QTreeWidget;

namespace tervane::storage {
class IniFile;
}

namespace tervane::dialogs {

// Where the window sticks to the main window (option "Stick to main window").
enum class StickAt : int
{
    None = 0,
    Top = 1,
    Left = 2,
    Bottom = 3,
    Right = 4,
};

// State pictures of a row.
inline constexpr int kDetailPending = 0;
inline constexpr int kDetailDone = 1;
inline constexpr int kDetailFailed = 2;
// Done, and the other side's file of a conflict was kept under a conflict name.
inline constexpr int kDetailConflict = 3;

class TDetailViewForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TDetailViewForm(QWidget* parent = nullptr);
    ~TDetailViewForm() override;

    // Place, size and column widths from section WinInfo; the place is pulled back inside the
    // desktop. SavePlace writes them back (the program's end).
    void LoadPlace(const storage::IniFile& settings);
    void SavePlace(storage::IniFile& settings) const;

    // The run's calls.
    void ClearRows();
    // Appends a row (shown with the pending picture); when the window is hidden it is first
    // stuck to mainWindow and, when mainWindow is visible, shown. Returns the row index.
    int AddRow(const engine::TProgressReport& report, QWidget* mainWindow, StickAt stickAt);
    void SelectRow(int index);
    void MarkDone(int index);
    void MarkFailed(int index);
    void MarkConflict(int index);
    void CloseByRun();

    // Moves the window beside mainWindow (the main window calls it when it moves during a run).
    void StickTo(const QWidget& mainWindow, StickAt stickAt);
    // Shown exactly when a run has it open and it has rows (the main window calls it when it
    // comes back from the tray).
    void UpdateShown();

    bool ShownByRun() const { return m_shownByRun; }
    int RowCount() const;
    int RowState(int index) const; // kDetailPending, ...Done, ...Failed, ...Conflict, or -1
    QTreeWidget* List() const { return m_lvTarget; }

    // The action text of a command kind; empty for kinds without one.
    static QString ActionText(engine::TCommandKind kind);

private:
    // Wide enough for the column's title and usual texts in the list's font.
    int DefaultColumnWidth(int column) const;
    // Every column in view and a few rows, as far as the desktop allows.
    QSize DefaultSize() const;
    void SetState(int index, int state);
    bool ValidRow(int index) const;

    QTreeWidget* m_lvTarget = nullptr;
    QStatusBar* m_statusBar = nullptr;
    bool m_shownByRun = false;
};

} // namespace tervane::dialogs
