/*
 * Asks for one line of text and lets the OK button close the dialog only when CheckOneLine accepts
 * the text for the mode given at construction. A refusal shows the numbered message through the
 * prompts and leaves the typed text in place for correction. Cancel goes straight to reject
 * without a check, so Text() is known to fit the mode only after an accepted result.
 */
#include "dialogs/one_line_edit_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/message_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tervane::dialogs {

namespace {

constexpr int kMsgInvalidFilename = 1068;
constexpr int kMsgInvalidDirectory = 1069;

} // namespace

int CheckOneLine(const QString& text, OneLineMode mode)
{
    if (mode == OneLineMode::File) {
        // Wildcards are not in this set, so *.txt passes while docs\*.txt is refused; an empty
        // pattern passes too.
        static const QString forbidden = QStringLiteral("\\/:;\"<>|");
        for (const QChar c : text) {
            if (forbidden.contains(c))
                return kMsgInvalidFilename;
        }
        return 0;
    }
    // The length test refuses a lone backslash: \Temp passes, while Temp and \C:\Temp get the
    // directory message.
    if (!text.startsWith(u'\\') || text.size() < 2 || text.contains(u':'))
        return kMsgInvalidDirectory;
    return 0;
}

TOneLineEditForm::TOneLineEditForm(DialogPrompts& prompts, const QString& caption,
                                   OneLineMode mode, const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_prompts(prompts), m_mode(mode)
{
    setWindowTitle(caption);
    KeepDialogLook(*this);
    m_edit1 = new QLineEdit(text, this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setAccessibleName(caption);
    // The proposal is chosen, so that typing replaces it.
    m_edit1->selectAll();
    m_edit1->setFocus();
    m_btOk = new QPushButton(tr("확인"), this);
    m_btOk->setObjectName(QStringLiteral("btOk"));
    // Enter in the field presses this button, so it goes through the same check as a click.
    m_btOk->setDefault(true);
    m_btCancel = new QPushButton(tr("취소"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btOk);
    buttons->addWidget(m_btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_btOk, &QPushButton::clicked, this, &TOneLineEditForm::OkClick);
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TOneLineEditForm::Text() const
{
    return m_edit1->text();
}

void TOneLineEditForm::OkClick()
{
    const int refused = CheckOneLine(Text(), m_mode);
    if (refused != 0) {
        m_prompts.Message(this, QString(), Msg(refused), PromptIcon::None);
        return;
    }
    accept();
}

} // namespace tervane::dialogs
