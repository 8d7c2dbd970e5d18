#include "controls/stream_bar.h"

#include "controls/stream_bar_accessible.h"

#include <QAccessible>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace tervane::controls {

namespace {

constexpr int kColorCeiling = 187;

// VCL-style rectangle fill: right and bottom edges excluded, empty when inverted.
void FillEdges(QPainter& painter, int left, int top, int right, int bottom, const QColor& color)
{
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

} // namespace

TStreamBar::TStreamBar(QWidget* parent)
    : QWidget(parent),
      m_backColor(palette().color(QPalette::Button)),
      m_foreColor(Qt::darkBlue),
      m_timer(new QTimer(this)),
      m_growthTimer(new QTimer(this)),
      m_streamColor(m_foreColor),
      m_random(QRandomGenerator::global()->generate())
{
    // Screen readers hear the bar as a progress bar with its value.
    static const bool accessible = [] {
        QAccessible::installFactory(&StreamBarAccessible::Factory);
        return true;
    }();
    (void)accessible;
    resize(200, 20);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer->setInterval(static_cast<int>(m_interval));
    m_growthTimer->setInterval(kGrowthPauseMs);
    connect(m_timer, &QTimer::timeout, this, &TStreamBar::TimerStep);
    connect(m_growthTimer, &QTimer::timeout, this, &TStreamBar::GrowthStep);
    m_segment = StartSegment();
}

TStreamBar::~TStreamBar() = default;

void TStreamBar::SetInterval(uint32_t milliseconds)
{
    m_interval = milliseconds;
    // QTimer takes an int, so larger values are capped instead of turning negative in the cast.
    m_timer->setInterval(static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}

void TStreamBar::SetBackColor(const QColor& color)
{
    m_backColor = color;
    Paint(false);
}

void TStreamBar::SetForeColor(const QColor& color)
{
    m_foreColor = color;
    m_streamColor = color;
}

void TStreamBar::SetMax(int32_t max)
{
    m_max = max;
    Paint(false);
}

void TStreamBar::SetPosition(int32_t position)
{
    m_position = position;
    Paint(false);
    m_previous = m_position;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_position);
        QAccessible::updateAccessibility(&event);
    }
}

bool TStreamBar::StreamMode() const
{
    return m_timer->isActive();
}

void TStreamBar::SetStreamMode(bool on)
{
    // Pending growth lines belong to the position bar and must not be drawn into the stream later.
    FinishGrowth();
    if (on)
        m_timer->start();
    else
        m_timer->stop();
    m_segment = StartSegment();
    Paint(false);
}

void TStreamBar::TimerStep()
{
    if (m_randomColor)
        WanderColor();
    else
        m_streamColor = m_foreColor;
    Paint(true);
}

QRect TStreamBar::StartSegment() const
{
    const int h = height();
    // The segment is twice as long as the bar is high and starts with one column at x = 0. For
    // height 20 it spans x from -39 to 0 and y from 1 to 18, leaving the frame rows free.
    return QRect(QPoint(1 - 2 * h, 1), QPoint(0, h - 2)); // right edge 1 and bottom h - 1 excluded
}

void TStreamBar::EnsureCanvas()
{
    if (m_canvas.size() == size())
        return;
    // At least one pixel each way, because QPainter cannot draw on a null image.
    m_canvas = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_canvas.fill(m_backColor);
}

void TStreamBar::Paint(bool timerStep)
{
    EnsureCanvas();
    if (StreamMode())
        PaintStream(timerStep);
    else
        PaintPosition();
    update();
}

void TStreamBar::PaintPosition()
{
    FinishGrowth();
    const int w = width();
    const int h = height();
    int from = 0;
    int to = 0;
    if (m_max > 0) {
        const auto clamp = [this](int32_t value) { return std::clamp(value, 0, m_max); };
        // The product is formed in 64 bits, as width times position can exceed 32. With width 200,
        // maximum 100 and a move from 10 to 50, the growth runs from x = 20 to x = 100.
        from = static_cast<int>(int64_t{w} * clamp(m_previous) / m_max);
        to = static_cast<int>(int64_t{w} * clamp(m_position) / m_max);
    }
    // Shrinking, standing still and growing by less than 6 pixels are drawn at once. A maximum of
    // zero or less also lands here, with both ends 0, and clears the bar.
    if (to - from < 6) {
        QPainter painter(&m_canvas);
        FillEdges(painter, 1, 1, to, h - 1, m_foreColor);
        FillEdges(painter, to, 1, w - 1, h - 1, m_backColor);
        painter.end();
        DrawFrameAndBlocks();
        return;
    }
    // The growth is drawn line by line from the growth timer; frame and blocks come last.
    m_growX = from;
    m_growTo = to;
    m_growthTimer->start();
}

void TStreamBar::GrowthStep()
{
    if (!Growing()) {
        m_growthTimer->stop();
        return;
    }
    EnsureCanvas();
    {
        QPainter painter(&m_canvas);
        painter.setPen(QPen(m_foreColor, 2));
        painter.drawLine(m_growX, 1, m_growX, height() - 2);
    }
    // Matches the pen width of 2, so that successive lines join without gaps.
    m_growX += 2;
    if (!Growing()) {
        m_growthTimer->stop();
        DrawFrameAndBlocks();
    }
    update();
}

// Runs the remaining steps at once instead of waiting for the timer; the last one also stops it
// and draws the frame.
void TStreamBar::FinishGrowth()
{
    while (Growing())
        GrowthStep();
}

void TStreamBar::PaintStream(bool timerStep)
{
    const int w = width();
    const int h = height();
    // Limits the step to just over the width, so a huge setting can neither overflow the int nor
    // move the segment arbitrarily far.
    const int step = static_cast<int>(std::min<uint32_t>(m_step, static_cast<uint32_t>(w) + 1));
    QPainter painter(&m_canvas);
    if (timerStep) {
        // The segment has left the visible area, so it re-enters from the left.
        if (m_segment.left() >= w - 2)
            m_segment = StartSegment();
        const int right = m_segment.right() + 1;
        const int left = m_segment.left();
        // Only the edges change: the columns ahead of the segment are filled and those behind it
        // erased. With the segment at -39 to 0 and a step of 4, columns 1 to 4 are filled and -39
        // to -35 erased; the part between is kept from the previous step.
        FillEdges(painter, right, 1, right + step, h - 1, m_streamColor);
        FillEdges(painter, left, 1, left + step + 1, h - 1, m_backColor);
        m_segment.translate(step, 0);
    } else {
        // Outside a timer step the segment stays where it is and everything is redrawn, since the
        // colours or the canvas may have changed.
        m_canvas.fill(m_backColor);
        painter.fillRect(m_segment, m_streamColor);
    }
    painter.end();
    DrawFrameAndBlocks();
}

// Must come after the fills, which can run over the right border and the gaps between blocks.
void TStreamBar::DrawFrameAndBlocks()
{
    const int w = width();
    const int h = height();
    QPainter painter(&m_canvas);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.drawLine(0, h - 1, 0, 0);
    painter.drawLine(0, 0, w - 1, 0);
    painter.setPen(QPen(palette().color(QPalette::Light), 1));
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(w - 1, h - 1, 0, h - 1);
    if (!m_blockDraw)
        return;
    // A height of 20 gives blocks 30 wide, so a width of 200 gets gaps at 30, 60 and so on up to
    // 180. A block width of zero must return early, because the loop divides by it.
    const int block = h * 3 / 2;
    if (block <= 0)
        return;
    painter.setPen(QPen(m_backColor, 2));
    for (int k = 1; k <= w / block; ++k)
        painter.drawLine(k * block, 1, k * block, h - 2);
}

// In each phase one channel rises by 1 per step while another falls by the current colour step.
// When the rising one would pass the ceiling it is held there, the next phase begins and a new
// fall rate from 0 to 4 is drawn; 0 leaves the falling channel as it is. Phases run 0, 2, 1 and
// back to 0, raising blue, green and red in turn. In phase 0, a blue of 128 reaches the ceiling on
// the 60th step.
void TStreamBar::WanderColor()
{
    int r = m_streamColor.red();
    int g = m_streamColor.green();
    int b = m_streamColor.blue();
    const int s = m_colorStep;
    std::uniform_int_distribution<int> nextStep(0, 4);
    switch (m_colorPhase) {
    case 0:
        g = std::max(g - s, 0);
        if (++b > kColorCeiling) {
            b = kColorCeiling;
            m_colorPhase = 2;
            m_colorStep = nextStep(m_random);
        }
        break;
    case 1:
        b = std::max(b - s, 0);
        if (++r > kColorCeiling) {
            r = kColorCeiling;
            m_colorPhase = 0;
            m_colorStep = nextStep(m_random);
        }
        break;
    default:
        r = std::max(r - s, 0);
        if (++g > kColorCeiling) {
            g = kColorCeiling;
            m_colorPhase = 1;
            m_colorStep = nextStep(m_random);
        }
        break;
    }
    m_streamColor = QColor(std::min(r, 255), std::min(g, 255), std::min(b, 255));
}

void TStreamBar::paintEvent(QPaintEvent*)
{
    EnsureCanvas();
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}

void TStreamBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FinishGrowth();
    m_canvas = QImage();
    EnsureCanvas();
    if (StreamMode()) {
        PaintStream(false);
    } else {
        // With both positions equal there is no growth, so the bar appears at its new size at
        // once.
        m_previous = m_position;
        PaintPosition();
    }
}

} // namespace tervane::controls
