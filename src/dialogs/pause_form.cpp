/*
 * Asks whether a job should go on, with a choice box for each conflict, and reports through the
 * answer object given at construction. The constructor sizes the panel from its contents,
 * Relayout() derives the window and button positions from the panel, and only then is the window
 * placed. Ask() shows the form and returns at once; accepting or rejecting ends in done(), which
 * fills the answer before the dialog closes.
 */
#include "dialogs/pause_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/message_text.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace tervane::dialogs {

namespace {

constexpr int kMsgPauseQuestion = 1219;
constexpr const char* kPlaceName = "PauseFormPos";
constexpr int kIconLeft = 12;
constexpr int kIconSize = 32;
constexpr int kPanelTop = 12;
constexpr int kButtonBarHeight = 41;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 20;

} // namespace

TPauseForm::TPauseForm(const std::string& jobName, int itemCount, engine::PauseAnswer& answer,
                       storage::IniFile* settings, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_answer(answer),
      m_settings(settings)
{
    setWindowTitle(tr("PauseForm"));
    KeepDialogLook(*this);
    setModal(false);
    // The job name is the user's text: it is shown as text, never read as markup.
    m_text = FormatMsg(kMsgPauseQuestion,
                       {FromUtf8(jobName).toHtmlEscaped(), QString::number(itemCount)});

    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize));
    m_icon->setGeometry(kIconLeft, kPanelTop, kIconSize, kIconSize);
    m_panel = new QWidget(this);
    m_label = new QLabel(m_panel);
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(m_text);
    m_buttonBar = new QWidget(this);
    m_btOK = new QPushButton(tr("확인"), m_buttonBar);
    m_btOK->setObjectName(QStringLiteral("btOK"));
    m_btOK->setDefault(true);
    m_btCancel = new QPushButton(tr("취소"), m_buttonBar);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));
    m_btOK->resize(kButtonWidth, kButtonHeight);
    m_btCancel->resize(kButtonWidth, kButtonHeight);

    connect(m_btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_panel->installEventFilter(this);

    m_label->adjustSize();
    QSize panelSize = m_label->size();
    if (!answer.Conflicts.empty()) {
        // Both sides changed these: the user may pick the winner of each, or skip it this time.
        auto* conflicts = new QWidget(m_panel);
        auto* grid = new QGridLayout(conflicts);
        grid->setContentsMargins(0, 0, 0, 0);
        int row = 0;
        for (const engine::PauseConflict& conflict : answer.Conflicts) {
            auto* name = new QLabel(FromUtf8(conflict.RelName), conflicts);
            name->setTextFormat(Qt::PlainText);
            auto* choice = new QComboBox(conflicts);
            // The order of the items must follow the numeric values of TConflictChoice, which is
            // cast to an index below and back from one in done().
            choice->addItem(tr("PC wins"));
            choice->addItem(tr("Device wins"));
            choice->addItem(tr("Skip this time"));
            choice->setCurrentIndex(static_cast<int>(conflict.Choice));
            grid->addWidget(name, row, 0);
            grid->addWidget(choice, row, 1);
            m_choices.push_back(choice);
            ++row;
        }
        conflicts->adjustSize();
        conflicts->move(0, panelSize.height() + kPanelTop);
        panelSize = QSize(std::max(panelSize.width(), conflicts->width()),
                          panelSize.height() + kPanelTop + conflicts->height());
    }
    m_panel->resize(panelSize);
    // A hidden widget gets its resize event only when it is shown, so the event filter has not run
    // yet, and the placement below needs the final size.
    Relayout();

    QPoint place;
    if (m_settings != nullptr && ReadPlace(*m_settings, kPlaceName, place)) {
        // A place kept from a larger or other screen is brought back onto this desktop.
        const QRect desktop = DesktopRect();
        place = PullInside(QRect(place, size()), desktop);
        move(std::max(place.x(), desktop.left()), std::max(place.y(), desktop.top()));
    }
    else if (owner != nullptr)
        move(owner->geometry().center() - rect().center());
}

TPauseForm::~TPauseForm()
{
    // The settings must outlive the form, since the place is written here; pos() matches the
    // move() that restores it.
    if (m_settings != nullptr)
        WritePlace(*m_settings, kPlaceName, pos());
}

QString TPauseForm::QuestionText() const
{
    return m_text;
}

void TPauseForm::Ask()
{
    show();
    raise();
    activateWindow();
}

void TPauseForm::Relayout()
{
    // A 200x40 panel gives a 276x105 client area (32 + 200 + 36 + 8 by 40 + 24 + 41). OK then
    // starts at (276 - 150 - 20) / 2 = 53 and Cancel at 148, leaving 53 on both sides.
    const int iconWidth = m_icon->width();
    const int clientWidth = iconWidth + m_panel->width() + 3 * kIconLeft + 8;
    const int clientHeight = m_panel->height() + 2 * kPanelTop + kButtonBarHeight;
    m_panel->move(2 * kIconLeft + iconWidth, kPanelTop);
    setFixedSize(clientWidth, clientHeight);
    m_buttonBar->setGeometry(0, clientHeight - kButtonBarHeight, clientWidth, kButtonBarHeight);
    const int okLeft = (clientWidth - 2 * m_btOK->width() - kButtonGap) / 2;
    const int top = (kButtonBarHeight - kButtonHeight) / 2;
    m_btOK->move(okLeft, top);
    m_btCancel->move(okLeft + m_btOK->width() + kButtonGap, top);
}

bool TPauseForm::eventFilter(QObject* watched, QEvent* event)
{
    // Relayout() moves the panel but never resizes it, so reacting to its resize events cannot
    // loop.
    if (watched == m_panel && event->type() == QEvent::Resize)
        Relayout();
    return QDialog::eventFilter(watched, event);
}

void TPauseForm::done(int result)
{
    // The choices are copied on Cancel too. Box i belongs to conflict i, so the conflicts must
    // keep their order while the form is open.
    for (size_t i = 0; i < m_choices.size() && i < m_answer.Conflicts.size(); ++i)
        m_answer.Conflicts[i].Choice =
            static_cast<engine::TConflictChoice>(m_choices[i]->currentIndex());
    m_answer.Accepted = result == QDialog::Accepted;
    // Cleared after the choices and Accepted are set, so code that sees the flag false finds the
    // answer filled in.
    m_answer.DialogOpen = false;
    QDialog::done(result);
}

} // namespace tervane::dialogs
