/*
 * Offers two buttons and ends the dialog with a result code that tells which one was pressed. Each
 * button passes its own constant to done, which becomes the return value of exec. No layout object
 * is used, so resizeEvent places the buttons, the first time when the dialog is shown.
 */
#include "dialogs/select_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/dialog_prompts.h"

#include <QPushButton>

namespace tervane::dialogs {

namespace {

constexpr int kMargin = 16;
constexpr int kButtonHeight = 30;

} // namespace

TSelectForm::TSelectForm(bool deviceConnected, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(tr("Select Folder"));
    KeepDialogLook(*this);
    m_btSelPC = new QPushButton(tr("PC 폴더에서"), this);
    m_btSelPC->setObjectName(QStringLiteral("btSelPC"));
    m_btSelCE = new QPushButton(tr("PDA 폴더에서"), this);
    m_btSelCE->setObjectName(QStringLiteral("btSelCE"));
    m_btSelCE->setEnabled(deviceConnected);
    connect(m_btSelPC, &QPushButton::clicked, this, [this] { done(kSelectPc); });
    connect(m_btSelCE, &QPushButton::clicked, this, [this] { done(kSelectCe); });
    resize(240, 120);
}

void TSelectForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Both buttons span the width less the margins; the free height is split in thirds.
    const int width = this->width() - 2 * kMargin;
    // At 240 by 120 the gap is (120 - 60) / 3 = 20: the buttons are 208 wide, start at 20 and 70,
    // and leave 20 below.
    const int gap = (height() - 2 * kButtonHeight) / 3;
    m_btSelPC->setGeometry(kMargin, gap, width, kButtonHeight);
    m_btSelCE->setGeometry(kMargin, 2 * gap + kButtonHeight, width, kButtonHeight);
}

} // namespace tervane::dialogs
