// The stream bar's drawing, rendered to its canvas; the animations are stepped by hand.
#include "controls/stream_bar.h"

#include <QTest>
#include <QTimer>

using tervane::controls::TStreamBar;

class StreamBarTest : public QObject
{
    Q_OBJECT

private:
    static bool IsBack(const TStreamBar& bar, int x, int y = 10)
    {
        return bar.Canvas().pixelColor(x, y) == bar.BackColor();
    }
    static bool IsFore(const TStreamBar& bar, int x, int y = 10)
    {
        return bar.Canvas().pixelColor(x, y) == bar.ForeColor();
    }
    // Steps the growth animation to its end by hand and counts the steps in lines; 0 means the bar
    // was filled at once. No event loop runs between the calls, so the bar's own timer cannot add
    // steps.
    static void Grow(TStreamBar& bar, int position, int& lines)
    {
        bar.SetPosition(position);
        lines = 0;
        while (bar.Growing()) {
            bar.GrowthStep();
            ++lines;
        }
    }

private Q_SLOTS:
    void newBarHasItsDesignValues()
    {
        TStreamBar bar;
        QCOMPARE(bar.size(), QSize(200, 20));
        QCOMPARE(bar.Interval(), 200u);
        QCOMPARE(bar.Step(), 5u);
        QCOMPARE(bar.Max(), 100);
        QCOMPARE(bar.Position(), 0);
        QVERIFY(!bar.StreamMode());
        QVERIFY(bar.BlockDraw());
        QCOMPARE(bar.ForeColor(), QColor(Qt::darkBlue));
    }

    void blockLinesEveryOneAndAHalfHeights()
    {
        TStreamBar bar;
        bar.SetBackColor(Qt::white);
        int lines = 0;
        Grow(bar, 100, lines);
        // Every column of the bar is filled except the six block lines at 30, 60, ..., 180.
        QList<int> backColumns;
        for (int x = 2; x < 198; ++x) {
            if (IsBack(bar, x))
                backColumns.append(x);
        }
        QList<int> expected;
        // The spacing is 1.5 times the height of 20, which is 30. A block line may fall on x or on
        // the column before it: the check here wants background in at least one of the two, and
        // the loop below allows it nowhere else.
        for (int x = 30; x <= 180; x += 30) {
            QVERIFY2(IsBack(bar, x - 1) || IsBack(bar, x), qPrintable(QString::number(x)));
            expected.append(x - 1);
            expected.append(x);
        }
        for (int x : backColumns)
            QVERIFY2(expected.contains(x), qPrintable(QString::number(x)));
    }

    void growthDrawsEveryOtherColumnUpToTheNewEnd()
    {
        TStreamBar bar;
        bar.SetBackColor(Qt::white);
        bar.SetBlockDraw(false);
        int lines = 0;
        Grow(bar, 50, lines);
        QCOMPARE(lines, 50); // x = 0, 2, ..., 98
        // Position 50 of 100 covers columns 0 to 99 of the 200. Column 97 is odd, so the columns
        // between the counted steps must be filled too.
        QVERIFY(IsFore(bar, 97));
        QVERIFY(IsFore(bar, 98));
        QVERIFY(IsBack(bar, 101));
        QVERIFY(bar.GrowthTimer()->interval() == TStreamBar::kGrowthPauseMs);
    }

    void smallChangesAndShrinkingFillAtOnce()
    {
        TStreamBar bar;
        bar.SetBackColor(Qt::white);
        bar.SetBlockDraw(false);
        int lines = 0;
        Grow(bar, 50, lines);
        // One position unit is 2 pixels here, so 10 fills columns 0 to 19, and column 20 must be
        // cleared again without any animation.
        bar.SetPosition(10);
        QVERIFY(!bar.Growing());
        QVERIFY(IsFore(bar, 19));
        QVERIFY(IsBack(bar, 20));
        QVERIFY(IsBack(bar, 90));
        bar.SetPosition(12); // 4 pixels of growth
        QVERIFY(!bar.Growing());
        QVERIFY(IsFore(bar, 23));
        QVERIFY(IsBack(bar, 24));
    }

    void streamSegmentStartsLeftOfTheBarAndWraps()
    {
        TStreamBar bar;
        bar.SetStreamMode(true);
        QVERIFY(bar.StreamMode());
        QCOMPARE(bar.Segment().left(), -39);
        QCOMPARE(bar.Segment().width(), 40);
        bar.TimerStep();
        QCOMPARE(bar.Segment().left(), -34);
        // The segment moves 5 pixels a step from -39, so after 48 steps it stands at 201, the
        // first value past the limit of 198. The next step returns to the start and advances
        // within the same call, which gives -34 and not -39.
        while (bar.Segment().left() < bar.width() - 2)
            bar.TimerStep();
        bar.TimerStep();
        QCOMPARE(bar.Segment().left(), -34);
        bar.SetStreamMode(false);
        QVERIFY(!bar.StreamMode());
        QCOMPARE(bar.Segment().left(), -39);
    }

    void streamStepPaintsTheStripAheadAndClearsTheOneBehind()
    {
        TStreamBar bar;
        bar.SetBackColor(Qt::white);
        bar.SetBlockDraw(false);
        bar.SetStreamMode(true);
        for (int i = 0; i < 10; ++i)
            bar.TimerStep(); // segment now from x = 11 to 50
        QCOMPARE(bar.Segment().left(), 11);
        // The segment covered column 5 from the first step, when it spanned -34 to 5, until its
        // left edge reached 6 on the ninth. Background here therefore means that the strip behind
        // it was cleared.
        QVERIFY(IsBack(bar, 5));
        QVERIFY(IsFore(bar, 12));
        QVERIFY(IsFore(bar, 50));
        QVERIFY(IsBack(bar, 52));
    }

    void randomColourWandersFromNavy()
    {
        TStreamBar bar;
        bar.SetRandomColor(true);
        bar.SetStreamMode(true);
        QColor previous = bar.StreamColor();
        QCOMPARE(previous, QColor(0, 0, 128));
        // These first steps are predictable in spite of the random mode: (0, 0, 128) goes to (1,
        // 0, 125), (2, 0, 122) and (3, 0, 119).
        for (int i = 0; i < 3; ++i) {
            bar.TimerStep();
            const QColor now = bar.StreamColor();
            QCOMPARE(now.red(), previous.red() + 1);
            QCOMPARE(now.blue(), previous.blue() - 3);
            QCOMPARE(now.green(), 0);
            previous = now;
        }
    }

    void streamTimerFollowsTheInterval()
    {
        TStreamBar bar;
        bar.SetInterval(100);
        QCOMPARE(bar.StreamTimer()->interval(), 100);
    }
};

QTEST_MAIN(StreamBarTest)
#include "stream_bar_test.moc"
