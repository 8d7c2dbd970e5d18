// TSelectForm: asks on which side an excluded folder is picked, the PC's or the device's.
#pragma once

#include <QDialog>

class QPushButton;

namespace tervane::dialogs {

class TSelectForm final : public QDialog
{
    Q_OBJECT

public:
    // The device button is disabled when no device is connected. exec() gives kSelectPc,
    // kSelectCe or 0.
    explicit TSelectForm(bool deviceConnected, QWidget* owner = nullptr);

    QPushButton* PcButton() const { return m_btSelPC; }
    QPushButton* CeButton() const { return m_btSelCE; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_btSelPC = nullptr;
    QPushButton* m_btSelCE = nullptr;
};

} // namespace tervane::dialogs
