#include "dialogs/dialog_look.h"

#include "dialogs/window_place.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tervane::dialogs {

namespace {

// The icon and the minimise, maximise and close buttons most window managers draw.
constexpr int kTitleBarButtons = 4;

class DialogLookKeeper final : public QObject
{
public:
    explicit DialogLookKeeper(QWidget& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::LayoutRequest:
            case QEvent::WindowTitleChange:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                Apply();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void Apply()
    {
        ClearButtonIcons();
        KeepTitleWidth();
    }

private:
    // Standard buttons get their icons when they are made, so this runs whenever buttons may
    // have come.
    void ClearButtonIcons()
    {
        for (QPushButton* button : m_window.findChildren<QPushButton*>()) {
            if (!button->icon().isNull())
                button->setIcon(QIcon());
        }
    }

    void KeepTitleWidth()
    {
        const int title = std::min(TitleWidth(m_window.windowTitle()), DesktopRect().width());
        const int current = m_window.minimumWidth();
        const int layout = m_window.minimumSizeHint().width();
        // Left alone while its own minimum, or its layout's (applied when shown), is enough.
        if (!m_raised && std::max(current, layout) >= title)
            return;
        // An explicit minimum replaces the layout's, so it keeps up with the layout from now on.
        const int wanted = std::max({title, layout, current});
        if (wanted == current)
            return;
        // A message box fixes its size when shown; it may grow to its title all the same.
        if (m_window.maximumWidth() < wanted)
            m_window.setMaximumWidth(wanted);
        m_window.setMinimumWidth(wanted);
        m_raised = true;
    }

    QWidget& m_window;
    bool m_raised = false;
};

} // namespace

int TitleWidth(const QString& title)
{
    // The title bar's own font where the desktop names one; window managers draw it bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar =
        std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height());
    return metrics.horizontalAdvance(title) + kTitleBarButtons * bar +
           2 * metrics.averageCharWidth();
}

void KeepDialogLook(QWidget& window)
{
    auto* keeper = new DialogLookKeeper(window);
    window.installEventFilter(keeper);
    keeper->Apply();
}

} // namespace tervane::dialogs
