// TStreamBar: a flat progress bar that draws its growth as a short animation, or in stream mode
// runs a coloured segment endlessly from left to right to show that work goes on. It draws on a
// canvas of its own, so what a step drew stays until something draws over it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <random>

class QTimer;

namespace tervane::controls {

class TStreamBar final : public QWidget
{
    Q_OBJECT

public:
    // Pause between two lines of the growth animation.
    static constexpr int kGrowthPauseMs = 5;

    explicit TStreamBar(QWidget* parent = nullptr);
    ~TStreamBar() override;

    uint32_t Interval() const { return m_interval; }
    void SetInterval(uint32_t milliseconds);
    uint32_t Step() const { return m_step; }
    void SetStep(uint32_t pixels) { m_step = pixels; }
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& color);
    QColor ForeColor() const { return m_foreColor; }
    // Also restarts the stream colour from it.
    void SetForeColor(const QColor& color);
    int32_t Max() const { return m_max; }
    void SetMax(int32_t max); // greater than 0; other values draw an empty bar
    int32_t Position() const { return m_position; }
    void SetPosition(int32_t position);
    bool StreamMode() const;
    void SetStreamMode(bool on);
    bool RandomColor() const { return m_randomColor; }
    void SetRandomColor(bool on) { m_randomColor = on; }
    bool BlockDraw() const { return m_blockDraw; }
    void SetBlockDraw(bool on) { m_blockDraw = on; }

    // The animations, driven by their timers; tests call them directly instead of waiting.
    void TimerStep();  // one step of the stream
    void GrowthStep(); // one line of the growth animation
    bool Growing() const { return m_growX < m_growTo; }
    QTimer* StreamTimer() const { return m_timer; }
    QTimer* GrowthTimer() const { return m_growthTimer; }

    QColor StreamColor() const { return m_streamColor; }
    QRect Segment() const { return m_segment; }
    // What the bar shows.
    const QImage& Canvas() const { return m_canvas; }

    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Paint(bool timerStep);
    void PaintPosition();
    void PaintStream(bool timerStep);
    void FinishGrowth();
    void DrawFrameAndBlocks();
    void WanderColor();
    QRect StartSegment() const;
    void EnsureCanvas();

    uint32_t m_interval = 200;
    uint32_t m_step = 5;
    QColor m_backColor;
    QColor m_foreColor;
    int32_t m_max = 100;
    int32_t m_position = 0;
    int32_t m_previous = 0;
    bool m_randomColor = false;
    bool m_blockDraw = true;

    QTimer* m_timer = nullptr;
    QTimer* m_growthTimer = nullptr;
    QImage m_canvas;
    QRect m_segment;
    QColor m_streamColor;
    int m_colorPhase = 1;
    int m_colorStep = 3;
    int m_growX = 0;
    int m_growTo = 0;
    std::mt19937 m_random;
};

} // namespace tervane::controls
