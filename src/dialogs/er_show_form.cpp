/*
 * Shows a text log under a red status line that names the job, in a window that remembers its
 * size. The constructor builds the widgets and restores the stored size, LoadLog fills in the text
 * and may widen the window, and the destructor stores the final size. The whole status text is
 * kept in m_statusText; the label holds a version cut to the current width, which is made anew on
 * each resize. The settings pointer is used again by the destructor, so the settings must outlive
 * the window.
 */
#include "dialogs/er_show_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/message_text.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tervane::dialogs {

namespace {

// Room beside the longest line for the cursor and the text's margins.
constexpr int kLineRoom = 24;

constexpr int kMsgErrorFiles = 1040;
constexpr const char* kSizeName = "ErShowFormSize";

} // namespace

TErShowForm::TErShowForm(storage::IniFile* settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_settings(settings)
{
    setWindowTitle(tr("잘못된 파일"));
    KeepDialogLook(*this);
    setMinimumSize(200, 200);

    m_lbJobStatus = new QLabel(this);
    m_lbJobStatus->setObjectName(QStringLiteral("lbJobStatus"));
    m_lbJobStatus->setTextFormat(Qt::PlainText);
    QFont bold = m_lbJobStatus->font();
    bold.setBold(true);
    m_lbJobStatus->setFont(bold);
    QPalette red = m_lbJobStatus->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_lbJobStatus->setPalette(red);
    // A long job name is cut to the window, never widens it; the tooltip has it whole.
    m_lbJobStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_mmLog = new QPlainTextEdit(this);
    m_mmLog->setObjectName(QStringLiteral("mmLog"));
    // Read with the line above it, which names the job.
    m_lbJobStatus->setBuddy(m_mmLog);
    m_mmLog->setReadOnly(true);
    // Long paths stay on one line each; the window scrolls sideways instead.
    m_mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_mmLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_btClose = new QPushButton(tr("닫기"), this);
    m_btClose->setObjectName(QStringLiteral("btClose"));
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbJobStatus);
    layout->addWidget(m_mmLog, 1);
    layout->addLayout(buttons);

    // The default stands when there are no settings or ReadSize returns false. A stored size is
    // raised to the minimum: with 200 x 200, a stored 150 x 300 becomes 200 x 300.
    resize(480, 320);
    QSize size;
    if (m_settings != nullptr && ReadSize(*m_settings, kSizeName, size))
        resize(size.expandedTo(minimumSize()));
}

TErShowForm::~TErShowForm()
{
    if (m_settings != nullptr)
        WriteSize(*m_settings, kSizeName, size());
}

bool TErShowForm::LoadLog(const std::string& jobName, const std::string& logPath)
{
    QFile file(FromUtf8(logPath));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    m_mmLog->setPlainText(text);
    // Wide enough for the longest line, as far as the desktop allows.
    int longest = 0;
    for (const QString& line : text.split(u'\n'))
        longest = std::max(longest, m_mmLog->fontMetrics().horizontalAdvance(line));
    // All of the window's width that is not text area, plus kLineRoom. With a window of 480 and a
    // viewport of 440 this is 64, so a longest line of 600 asks for 664. The window is only
    // widened here, never narrowed.
    const int frame = width() - m_mmLog->viewport()->width() + kLineRoom;
    const int wanted = std::min(longest + frame, DesktopRect().width() * 9 / 10);
    if (wanted > width())
        resize(wanted, height());
    m_statusText = FormatMsg(kMsgErrorFiles, {FromUtf8(jobName)});
    m_lbJobStatus->setToolTip(m_statusText);
    ShowStatusText();
    return true;
}

void TErShowForm::ShowStatusText()
{
    // The constructor makes the label before the layout, so without a layout the label may not
    // exist either.
    if (layout() == nullptr)
        return;
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // Cut from m_statusText and not from the label's own text, so that widening the window brings
    // the lost part back.
    m_lbJobStatus->setText(
        m_lbJobStatus->fontMetrics().elidedText(m_statusText, Qt::ElideMiddle, room));
}

void TErShowForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ShowStatusText();
}

void TErShowForm::PlaceAt(const QPoint& at)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : DesktopRect();
    move(PullInside(QRect(at, frameGeometry().size()), area));
}

} // namespace tervane::dialogs
