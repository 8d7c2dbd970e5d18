/*
 * Shows the program's options on two tabs and hands the answers back through getters; pressing OK
 * writes nothing to the settings here. Fill belongs before each showing: it loads the controls and
 * raises m_filling, so that the handlers for value changes ignore its own writes. While the user
 * edits, the handlers enable or disable dependent controls, keep the interval from reaching zero
 * and warn a non-administrator once per showing about the registration options. Place sets the
 * position and measures the finished layout for it.
 */
#include "app/options_dialog.h"

#include "app/message_boxes.h"
#include "app/message_text.h"
#include "dialogs/dialog_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tervane::app {

namespace {

constexpr int kMsgAdminOnly = 1073;
constexpr int kMsgMassDeleteGuard = 1229;
constexpr int kOwnerOffset = 50;

// The range limits values set by code too: setValue() moves an out-of-range stored number to the
// nearest end instead of rejecting it.
QSpinBox* SpinBox(const char* name, int minimum, int maximum, int step = 1)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

QCheckBox* CheckBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TOptionForm::TOptionForm(MessageBoxes& boxes, QWidget* parent) : QDialog(parent), m_boxes(boxes)
{
    setObjectName(QStringLiteral("TOptionForm"));
    setWindowTitle(tr("Option"));
    dialogs::KeepDialogLook(*this);
    // Changing window flags hides a visible window, so this belongs before the first showing.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pages = new QTabWidget;
    m_pages->addTab(BuildMainPage(), tr("Main"));
    m_pages->addTab(BuildViewPage(), tr("View"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    m_help = new QPushButton(tr("Help"));
    m_help->setObjectName(QStringLiteral("btOpHelp"));
    // With this off, Enter goes to the dialog's default button even while Help has the focus.
    m_help->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_help);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);
    // The dialog keeps the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_stickMode->setCurrentIndex(0);
}

QWidget* TOptionForm::BuildMainPage()
{
    auto* page = new QWidget;

    m_periodical = CheckBox("cbPeriodical", tr("Automatic synchronize"));
    m_intervalPanel = new QWidget;
    // The longest interval is 300 hours and 59 minutes, 1,083,540 seconds.
    m_hour = SpinBox("seHour", 0, 300);
    m_minute = SpinBox("seMinute", 0, 59);
    auto* interval = new QHBoxLayout(m_intervalPanel);
    interval->setContentsMargins(20, 0, 0, 0);
    auto* intervalLabel = new QLabel(tr("Interval"));
    intervalLabel->setBuddy(m_hour);
    // Each number is read with its unit.
    m_hour->setAccessibleName(tr("Interval") + u' ' + tr("hour(s)"));
    m_minute->setAccessibleName(tr("Interval") + u' ' + tr("minute(s)"));
    interval->addWidget(intervalLabel);
    interval->addWidget(m_hour);
    interval->addWidget(new QLabel(tr("hour(s)")));
    interval->addWidget(m_minute);
    interval->addWidget(new QLabel(tr("minute(s)")));
    interval->addStretch();
    auto* periodicGroup = new QGroupBox;
    auto* periodicLayout = new QVBoxLayout(periodicGroup);
    periodicLayout->addWidget(m_periodical);
    periodicLayout->addWidget(m_intervalPanel);

    m_logLines = SpinBox("seLogLines", 200, 50000, 100);
    m_logLines->setValue(5000);
    auto* logGroup = new QGroupBox;
    auto* logLayout = new QHBoxLayout(logGroup);
    auto* logLabel = new QLabel(tr("Maximum lines of Log"));
    logLabel->setBuddy(m_logLines);
    logLayout->addWidget(logLabel);
    logLayout->addWidget(m_logLines);
    logLayout->addWidget(new QLabel(tr("Lines")));
    logLayout->addStretch();

    m_massDeleteGuard = SpinBox("seMassDeleteGuard", 0, 100);
    m_massDeleteGuard->setSuffix(QStringLiteral(" %"));
    m_massDeleteGuard->setValue(kDefaultMassDeleteGuard);
    auto* guardLabel = new QLabel(Msg(kMsgMassDeleteGuard));
    guardLabel->setWordWrap(true);
    guardLabel->setBuddy(m_massDeleteGuard);
    auto* guardGroup = new QGroupBox;
    auto* guardLayout = new QHBoxLayout(guardGroup);
    guardLayout->addWidget(guardLabel, 1);
    guardLayout->addWidget(m_massDeleteGuard);

    m_autoStart = CheckBox("cbAutoStart", tr("Automatic Starting when connecting"));
    m_execWait = CheckBox("cbExecWait", tr("Wait of the Starting (sec.)"));
    m_waitSec = SpinBox("csWaitSec", 1, kMaxWaitSec);
    m_waitSec->setAccessibleName(m_execWait->text());
    m_autoEnd = CheckBox("cbAutoEnd", tr("Automatic End when disconnecting"));
    auto* autoGroup = new QGroupBox;
    auto* autoLayout = new QGridLayout(autoGroup);
    autoLayout->addWidget(m_autoStart, 0, 0, 1, 2);
    autoLayout->addWidget(m_execWait, 1, 0);
    autoLayout->addWidget(m_waitSec, 1, 1);
    autoLayout->addWidget(m_autoEnd, 2, 0, 1, 2);
    autoLayout->setColumnMinimumWidth(0, 20);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(periodicGroup);
    layout->addWidget(logGroup);
    layout->addWidget(guardGroup);
    layout->addWidget(autoGroup);
    layout->addStretch();

    // Check boxes use clicked, which setChecked() does not emit, so code that ticks a box has to
    // update the dependent controls itself. Spin boxes use valueChanged, which setValue() does
    // emit; their handlers need m_filling for that. Connecting last keeps the starting values set
    // above from reaching the handlers.
    connect(m_periodical, &QCheckBox::clicked, this, &TOptionForm::PeriodicalClicked);
    connect(m_hour, &QSpinBox::valueChanged, this, &TOptionForm::HourChanged);
    connect(m_minute, &QSpinBox::valueChanged, this, &TOptionForm::MinuteChanged);
    connect(m_autoStart, &QCheckBox::clicked, this, &TOptionForm::AutoStartClicked);
    connect(m_execWait, &QCheckBox::clicked, this, &TOptionForm::ExecWaitClicked);
    connect(m_autoEnd, &QCheckBox::clicked, this, &TOptionForm::AdminWarning);
    connect(m_waitSec, &QSpinBox::valueChanged, this, &TOptionForm::AdminWarning);
    return page;
}

QWidget* TOptionForm::BuildViewPage()
{
    auto* page = new QWidget;
    m_balloonHint = CheckBox("cbBalloonHint", tr("Show Balloon Hint"));
    m_detailView = CheckBox("cbDetailView", tr("Show Detail Window"));
    m_stickLabel = new QLabel(tr("Stick to main window"));
    m_stickLabel->setObjectName(QStringLiteral("lbStick"));
    m_stickMode = new QComboBox;
    m_stickMode->setObjectName(QStringLiteral("cbStickMode"));
    m_stickLabel->setBuddy(m_stickMode);
    // The index is what StickAt returns and the settings store, so the order is part of the saved
    // format: 0 is None, 4 is Right. A new entry belongs at the end and needs the upper limit in
    // Fill raised.
    m_stickMode->addItems({tr("None"), tr("Top"), tr("Left"), tr("Bottom"), tr("Right")});
    m_shutDown = CheckBox("cbShutDown", tr("Show ShutDown CheckBox"));

    auto* stick = new QHBoxLayout;
    stick->setContentsMargins(20, 0, 0, 0);
    stick->addWidget(m_stickLabel);
    stick->addWidget(m_stickMode);
    stick->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_balloonHint);
    layout->addWidget(m_detailView);
    layout->addLayout(stick);
    layout->addWidget(m_shutDown);
    layout->addStretch();

    connect(m_detailView, &QCheckBox::clicked, this, &TOptionForm::DetailViewClicked);
    return page;
}

// The settings are not const because an overlong wait is cut down in them as well. isAdmin is kept
// for AdminWarning.
void TOptionForm::Fill(ProgramSettings& settings, bool isAdmin)
{
    m_filling = true;
    m_isAdmin = isAdmin;
    m_periodical->setChecked(settings.PeriodicalCheck);
    m_intervalPanel->setEnabled(settings.PeriodicalCheck);
    // Minutes first, so that the hours never meet a stale zero minute.
    m_minute->setValue((settings.IntervalSec % 3600) / 60);
    m_hour->setValue(settings.IntervalSec / 3600);
    m_logLines->setValue(settings.MaxLogLines);
    m_massDeleteGuard->setValue(settings.MassDeleteGuard);

    m_autoStart->setChecked(settings.AutoStart);
    if (settings.AutoStart) {
        m_autoEnd->setChecked(settings.AutoEnd);
        m_execWait->setChecked(settings.AutoStartWait);
        settings.WaitSec = std::min(settings.WaitSec, kMaxWaitSec);
        // A stored 0, which goes with an unticked wait, shows as 1, the box's minimum; m_execWait
        // carries the real choice.
        m_waitSec->setValue(settings.WaitSec);
    } else {
        m_autoEnd->setChecked(false);
        m_execWait->setChecked(false);
    }
    EnableAutoControls();

    m_balloonHint->setChecked(settings.ShowBalloonHint);
    m_detailView->setChecked(settings.DetailShow);
    DetailViewClicked();
    m_stickMode->setCurrentIndex(std::clamp(settings.DetailStickAt, 0, 4));
    m_shutDown->setChecked(settings.ShowShutDownPanel);
    m_pages->setCurrentIndex(0);
    // Lowered last, so that changes from here on count as the user's.
    m_filling = false;
}

int TOptionForm::MassDeleteGuard() const
{
    return m_massDeleteGuard->value();
}

bool TOptionForm::PeriodicalCheck() const
{
    return m_periodical->isChecked();
}

int TOptionForm::IntervalSec() const
{
    return m_hour->value() * 3600 + m_minute->value() * 60;
}

int TOptionForm::LogLines() const
{
    return m_logLines->value();
}

bool TOptionForm::AutoStart() const
{
    return m_autoStart->isChecked();
}

bool TOptionForm::AutoEnd() const
{
    return m_autoEnd->isChecked();
}

bool TOptionForm::ExecWait() const
{
    return m_execWait->isChecked();
}

int TOptionForm::WaitSeconds() const
{
    return m_waitSec->value();
}

bool TOptionForm::BalloonHint() const
{
    return m_balloonHint->isChecked();
}

bool TOptionForm::DetailView() const
{
    return m_detailView->isChecked();
}

int TOptionForm::StickAt() const
{
    return m_stickMode->currentIndex();
}

bool TOptionForm::ShutDown() const
{
    return m_shutDown->isChecked();
}

void TOptionForm::Place(const WindowPlace& stored, const QWidget* owner)
{
    QPoint topLeft;
    // A stored place counts only with a coordinate above 0; 0,0 is treated as none. The dialog
    // then goes 50 pixels right of and below its owner, so an owner at 200,100 gives 250,150, or
    // to 0,0 without an owner.
    if (stored.HasPosition() && (stored.X > 0 || stored.Y > 0))
        topLeft = QPoint(stored.X, stored.Y);
    else if (owner != nullptr)
        topLeft = owner->pos() + QPoint(kOwnerOffset, kOwnerOffset);
    // Before the first showing the size is not settled, and width() and height() below depend on
    // it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // On a desktop 1920 pixels wide that starts at 0, right() is 1919, so a dialog 400 wide at
        // 1700 moves to 1519.
        if (topLeft.x() + width() > desktop.right())
            topLeft.setX(desktop.right() - width());
        if (topLeft.y() + height() > desktop.bottom())
            topLeft.setY(desktop.bottom() - height());
    }
    move(topLeft);
}

void TOptionForm::showEvent(QShowEvent* event)
{
    // Allows one new warning for each showing.
    m_warned = false;
    QDialog::showEvent(event);
}

void TOptionForm::PeriodicalClicked()
{
    m_intervalPanel->setEnabled(m_periodical->isChecked());
}

void TOptionForm::HourChanged()
{
    if (m_filling)
        return;
    // The setValue() call fires MinuteChanged, which finds 1 and does nothing, so turning the
    // hours to 0 corrects the interval without a beep.
    if (m_hour->value() == 0 && m_minute->value() == 0)
        m_minute->setValue(1);
}

void TOptionForm::MinuteChanged()
{
    if (m_filling)
        return;
    // The setValue() below re-enters this handler with 1, which ends the recursion. Together with
    // HourChanged it keeps an edited interval at 60 seconds or more.
    if (m_hour->value() == 0 && m_minute->value() == 0) {
        m_boxes.Beep();
        m_minute->setValue(1);
    }
}

void TOptionForm::EnableAutoControls()
{
    const bool autoStart = m_autoStart->isChecked();
    m_autoEnd->setEnabled(autoStart);
    m_execWait->setEnabled(autoStart);
    // The wait time needs both boxes ticked.
    m_waitSec->setEnabled(autoStart && m_execWait->isChecked());
}

void TOptionForm::AutoStartClicked()
{
    // A disabled box keeps its tick and AutoEnd() would still report it, so it is cleared along
    // with automatic starting.
    if (!m_autoStart->isChecked())
        m_autoEnd->setChecked(false);
    EnableAutoControls();
    AdminWarning();
}

void TOptionForm::ExecWaitClicked()
{
    // m_autoStart needs no test: this box can be clicked only while it is enabled, and
    // EnableAutoControls ties that to m_autoStart.
    m_waitSec->setEnabled(m_execWait->isChecked());
    AdminWarning();
}

// Fill calls it too, since setting the box from code sends no click.
void TOptionForm::DetailViewClicked()
{
    const bool on = m_detailView->isChecked();
    m_stickLabel->setEnabled(on);
    m_stickMode->setEnabled(on);
}

void TOptionForm::AdminWarning()
{
    // Silent while Fill sets the controls, before the dialog is on screen, after the first warning
    // of a showing and for administrators.
    if (m_filling || !isVisible() || m_warned || m_isAdmin)
        return;
    // Set before the box opens: Show is modal, and a change arriving while it is open would
    // otherwise bring up a second box.
    m_warned = true;
    m_boxes.Show(this, WarningCaption(), Msg(kMsgAdminOnly), BoxIcon::Warning, BoxButtons::Ok);
}

} // namespace tervane::app
