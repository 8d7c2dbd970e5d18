// TWaitForm: the small window shown while a device listing takes more than a second, with a
// blinking notice and a stop button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace tervane::dialogs {

class TWaitForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TWaitForm(QWidget* owner = nullptr);

    QPushButton* StopButton() const { return m_btStop; }

Q_SIGNALS:
    void StopClicked();

private:
    QLabel* m_label = nullptr;
    QPushButton* m_btStop = nullptr;
    QTimer* m_blink = nullptr;
};

} // namespace tervane::dialogs
