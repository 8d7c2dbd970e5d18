#include "run/terminal_observer.h"

#include "common/messages.h"
#include "run/monotonic_clock.h"
#include "run/terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace tervane::run {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FakeTerminal final : public Terminal
{
public:
    bool Interactive() override { return IsInteractive; }
    bool CanAsk() override { return CanAskUser; }
    void WriteLine(const std::string& text) override { Lines.push_back(text); }
    void WriteError(const std::string& text) override { Errors.push_back(text); }
    void ShowLive(const std::string& text) override { Live.push_back(text); }
    Answer Ask(const std::string& prompt, const std::atomic<bool>&) override
    {
        Prompts.push_back(prompt);
        if (Script.empty())
            return Reply;
        const Answer next = Script.front();
        Script.erase(Script.begin());
        return next;
    }

    bool IsInteractive = false;
    bool CanAskUser = false;
    Answer Reply = Answer::No;
    // Answers in turn, before Reply.
    std::vector<Answer> Script;
    std::vector<std::string> Lines;
    std::vector<std::string> Errors;
    std::vector<std::string> Live;
    std::vector<std::string> Prompts;
};

// Time stands still until a test adds to Now, which makes the redraw throttling exact to the
// millisecond.
class FakeClock final : public MonotonicClock
{
public:
    uint64_t NowMs() override { return Now; }
    uint64_t Now = 1000;
};

engine::TCopyCommand Copy(const std::string& name)
{
    engine::TCopyCommand command;
    command.Kind = engine::ckCopyToPC;
    command.PCPath = "/pc/" + name;
    command.CePath = "\\dev\\" + name;
    return command;
}

class TerminalObserverTest : public ::testing::Test
{
protected:
    void SetUp() override { common::ResourceInit(0); }

    // The observer works on the fixture's own terminal and clock, which outlive it because they
    // are members. The nullptr leaves it without a converter, which the conversion test at the end
    // relies on.
    TerminalObserver Make(TerminalObserverOptions options = {})
    {
        return TerminalObserver(m_terminal, m_clock, {"docs"}, nullptr, options);
    }

    FakeTerminal m_terminal;
    FakeClock m_clock;
};

TEST_F(TerminalObserverTest, PlainOutputIsOneSessionLinePerCommand)
{
    TerminalObserver observer = Make();
    observer.CommandStarted("docs", Copy("a"), 1, 2);
    observer.CommandFinished("docs", Copy("a"), true, "'docs','a','ok'");
    observer.CommandStarted("docs", Copy("b"), 2, 2);
    observer.CommandFinished("docs", Copy("b"), false, "'docs','b','failed'");

    EXPECT_THAT(m_terminal.Lines, ElementsAre("'docs','a','ok'", "'docs','b','failed'"));
    EXPECT_THAT(m_terminal.Live, IsEmpty());
}

// At time 1000 the start of a draws 0/3. One millisecond before the interval is over, neither the
// start of b nor its progress draws. When the interval is complete, the end of b draws 2/3 and its
// failure also becomes a line. The start of c falls on that same moment and is skipped, the end of
// c draws 3/3, and the end of the session shows an empty text.
TEST_F(TerminalObserverTest, LiveDisplayIsThrottledAndKeepsFailuresAsLines)
{
    m_terminal.IsInteractive = true;
    TerminalObserver observer = Make();
    observer.SelectJobRow(-1, 0);
    observer.CommandStarted("docs", Copy("a"), 1, 3); // the first command always draws
    observer.CommandFinished("docs", Copy("a"), true, "line a");
    m_clock.Now += TerminalObserver::kRedrawIntervalMs - 1;
    observer.CommandStarted("docs", Copy("b"), 2, 3); // too soon
    observer.SetFileProgress(50);                     // too soon
    m_clock.Now += 1;
    observer.CommandFinished("docs", Copy("b"), false, "line b");
    observer.CommandStarted("docs", Copy("c"), 3, 3);
    observer.CommandFinished("docs", Copy("c"), true, "line c"); // the last one always draws
    observer.SessionEnded();

    EXPECT_THAT(m_terminal.Lines, ElementsAre("line b"));
    EXPECT_THAT(m_terminal.Live,
                ElementsAre("docs: 0/3 items, 0 B  \\dev\\a", "docs: 2/3 items, 0 B  \\dev\\b",
                            "docs: 3/3 items, 0 B  \\dev\\c", ""));
}

TEST_F(TerminalObserverTest, LiveLineShowsTheRunByBytesWithSpeedAndTimeLeft)
{
    m_terminal.IsInteractive = true;
    TerminalObserver observer = Make();
    observer.SelectJobRow(-1, 0);
    observer.TransfersPlanned(4 * 1024 * 1024);
    engine::TCopyCommand big = Copy("big");
    big.CeSize = 4 * 1024 * 1024;
    observer.CommandStarted("docs", big, 1, 1);
    m_clock.Now += 1000;
    observer.SetFileProgress(25); // 1 MiB in a second
    m_clock.Now += 1000;
    observer.SetFileProgress(50);

    ASSERT_FALSE(m_terminal.Live.empty());
    EXPECT_EQ(m_terminal.Live.back(), "docs: 0/1 items, 50% \u00b7 2.0 MiB of 4.0 MiB \u00b7 "
                                      "1.0 MiB/s \u00b7 2 s left | file 50%, 2 s left  \\dev\\big");
}

TEST_F(TerminalObserverTest, WithoutATerminalNoBarIsDrawn)
{
    TerminalObserver observer = Make();
    observer.TransfersPlanned(1024);
    engine::TCopyCommand file = Copy("a");
    file.CeSize = 1024;
    observer.CommandStarted("docs", file, 1, 1);
    observer.SetFileProgress(50);
    observer.CommandFinished("docs", file, true, "line a");
    EXPECT_THAT(m_terminal.Live, IsEmpty());
    EXPECT_THAT(m_terminal.Lines, ElementsAre("line a"));
}

struct QuestionCase
{
    const char* Name;
    bool Yes;
    bool CanAsk;
    Answer Reply;
    bool Accepted;
    // Prompts and Errors are the numbers of texts expected on those two channels, not the texts
    // themselves.
    size_t Prompts;
    size_t Errors;
};

// Test names and failure messages show the row's name.
void PrintTo(const QuestionCase& row, std::ostream* out)
{
    *out << row.Name;
}

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class TerminalQuestionTest : public TerminalObserverTest,
                             public ::testing::WithParamInterface<QuestionCase>
{
};

TEST_P(TerminalQuestionTest, AnswersTheQuestionBeforeAJob)
{
    m_terminal.CanAskUser = GetParam().CanAsk;
    m_terminal.Reply = GetParam().Reply;
    TerminalObserver observer = Make({false, GetParam().Yes});
    engine::PauseAnswer answer;
    answer.DialogOpen = true;

    observer.OpenPauseDialog("docs", 3, answer);

    EXPECT_FALSE(answer.DialogOpen);
    EXPECT_EQ(answer.Accepted, GetParam().Accepted);
    // Stops the test on a wrong count, before the first prompt is read.
    ASSERT_EQ(m_terminal.Prompts.size(), GetParam().Prompts);
    if (!m_terminal.Prompts.empty()) {
        EXPECT_EQ(m_terminal.Prompts[0],
                  "The job 'docs' has 3 item(s) to be processed. continue ? [y/N] ");
    }
    EXPECT_EQ(m_terminal.Errors.size(), GetParam().Errors);
}

// Reply is set against the expected result where it must not matter: with Yes the terminal would
// say No and the job is still accepted, and without a terminal it would say Yes and the job is
// still refused, with one error line in place of the prompt.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalQuestionTest,
    ::testing::Values(
        QuestionCase{"YesOptionAnswersWithoutAsking", true, true, Answer::No, true, 0, 0},
        QuestionCase{"UserSaysYes", false, true, Answer::Yes, true, 1, 0},
        QuestionCase{"UserSaysNo", false, true, Answer::No, false, 1, 0},
        QuestionCase{"InterruptedMeansNo", false, true, Answer::Interrupted, false, 1, 0},
        QuestionCase{"NoTerminalMeansNo", false, false, Answer::Yes, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

void AddTwoConflicts(engine::PauseAnswer& answer)
{
    answer.DialogOpen = true;
    answer.Conflicts.push_back(
        {"a.txt", "/pc/a.txt", "\\dev\\a.txt", {}, {}, engine::TConflictChoice::PcWins});
    answer.Conflicts.push_back(
        {"b.txt", "/pc/b.txt", "\\dev\\b.txt", {}, {}, engine::TConflictChoice::DeviceWins});
}

TEST_F(TerminalObserverTest, EachConflictIsAskedOnATerminal)
{
    m_terminal.CanAskUser = true;
    // Go on; a.txt: not the PC, the device; b.txt: neither.
    m_terminal.Script = {Answer::Yes, Answer::No, Answer::Yes, Answer::No, Answer::No};
    TerminalObserver observer = Make();
    engine::PauseAnswer answer;
    AddTwoConflicts(answer);

    observer.OpenPauseDialog("docs", 2, answer);

    EXPECT_TRUE(answer.Accepted);
    EXPECT_EQ(answer.Conflicts[0].Choice, engine::TConflictChoice::DeviceWins);
    EXPECT_EQ(answer.Conflicts[1].Choice, engine::TConflictChoice::Skip);
    ASSERT_EQ(m_terminal.Prompts.size(), 5u);
    EXPECT_EQ(m_terminal.Prompts[1], "conflict a.txt: the PC copy wins? [y/N] ");
}

TEST_F(TerminalObserverTest, YesKeepsTheRuleForConflicts)
{
    m_terminal.CanAskUser = true;
    TerminalObserver observer = Make({false, true});
    engine::PauseAnswer answer;
    AddTwoConflicts(answer);

    observer.OpenPauseDialog("docs", 2, answer);

    EXPECT_TRUE(answer.Accepted);
    EXPECT_TRUE(m_terminal.Prompts.empty());
    EXPECT_EQ(answer.Conflicts[0].Choice, engine::TConflictChoice::PcWins);
    EXPECT_EQ(answer.Conflicts[1].Choice, engine::TConflictChoice::DeviceWins);
}

// A finding on the CE side alone: 12 deletions against 20 recorded items, with two of the 12 paths
// given as examples.
engine::MassDeleteFinding ManyDeletions()
{
    engine::MassDeleteFinding finding;
    finding.JobName = "docs";
    finding.RecordedItems = 20;
    finding.Ce.Deletions = 12;
    finding.Ce.TooMany = true;
    finding.Ce.FirstPaths = {"\\docs\\a.txt", "\\docs\\b.txt"};
    return finding;
}

TEST_F(TerminalObserverTest, MassDeletionIsRefusedWithoutAskingAndSaysWhy)
{
    m_terminal.CanAskUser = true;
    m_terminal.Reply = Answer::Yes;
    // Both the Yes option and a terminal that would answer Yes are in place, to show that neither
    // of them lets a mass deletion through.
    TerminalObserver observer = Make({false, true});

    EXPECT_FALSE(observer.ConfirmMassDeletion(ManyDeletions()));

    EXPECT_THAT(m_terminal.Prompts, IsEmpty());
    EXPECT_THAT(m_terminal.Errors,
                ElementsAre("The job 'docs' would delete many items.",
                            "  CE: 12 item(s) to be deleted (the last record lists 20)",
                            "    \\docs\\a.txt", "    \\docs\\b.txt",
                            "Run the job with --allow-mass-delete to delete them anyway."));
}

TEST_F(TerminalObserverTest, AllowMassDeleteLetsTheJobRun)
{
    TerminalObserver observer = Make({false, false, true});
    EXPECT_TRUE(observer.ConfirmMassDeletion(ManyDeletions()));
    EXPECT_THAT(m_terminal.Errors, IsEmpty());
}

TEST(TerminalObserverTextTest, StatusMarkupIsRemoved)
{
    EXPECT_EQ(TerminalObserver::PlainText("<A HREF=\"file:///error\">2 item(s) failed</A> now"),
              "2 item(s) failed now");
    EXPECT_EQ(TerminalObserver::PlainText("Complete now"), "Complete now");
}

TEST(TerminalObserverTextTest, BytesAreShownInBinaryUnits)
{
    EXPECT_EQ(TerminalObserver::FormatBytes(0), "0 B");
    EXPECT_EQ(TerminalObserver::FormatBytes(1023), "1023 B");
    EXPECT_EQ(TerminalObserver::FormatBytes(1536), "1.5 KiB");
    EXPECT_EQ(TerminalObserver::FormatBytes(3u * 1024 * 1024), "3.0 MiB");
}

TEST_F(TerminalObserverTest, ConversionWithoutAConverterFails)
{
    TerminalObserver observer = Make();
    engine::ConversionHandOff handOff;

    observer.StartConversion(handOff);

    // Done has to be set on failure too, as it is the sign that the hand-over is finished;
    // Succeeded then tells how it ended.
    EXPECT_TRUE(handOff.Done);
    EXPECT_FALSE(handOff.Succeeded);
}

} // namespace
} // namespace tervane::run
