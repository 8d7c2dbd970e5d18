/*
 * Runs whole conversions through the converter and records its callbacks in vectors, so the tests
 * can check their values and how often they came. Two channels are compared throughout: the
 * messages shown to the front end, which the quiet argument can hold back, and LastError, which
 * keeps the reason either way. Failures come from bad input, from a callback that throws and from
 * a control with nothing loaded. In each of these Convert returns false.
 */
#include "component_fixture.h"

#include "engine/varnock_control.h"
#include "engine/varnock_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tervane::convert::test {
namespace {

using engine::VarnockConversionEvents;
using engine::VarnockConverter;

// What a front end sees of the conversions.
struct FrontEnd
{
    std::vector<std::string> Started;
    std::vector<int> Progress;
    std::vector<std::string> Errors;
    std::vector<std::string> Losses;
    // A list and not a flag, so comparing it with a single value also proves that the end was
    // reported exactly once.
    std::vector<bool> Finished;

    // The callbacks hold a pointer to this object, so it must outlive any converter that received
    // them and must stay at the same address.
    VarnockConversionEvents Events()
    {
        VarnockConversionEvents events;
        events.Started = [this](const std::string& src, const std::string&) {
            Started.push_back(src);
        };
        events.Progress = [this](int percent) { Progress.push_back(percent); };
        events.Error = [this](int, const std::string& text) { Errors.push_back(text); };
        events.Loss = [this](const std::string& text) { Losses.push_back(text); };
        events.Finished = [this](bool succeeded) { Finished.push_back(succeeded); };
        return events;
    }
};

class VarnockConverterTest : public ComponentTest
{
protected:
    // Has to be declared before the converter: members are initialised in order, and the next line
    // calls Events on this one. It is also destroyed after the converter, so the callbacks stay
    // valid.
    FrontEnd m_frontEnd;
    VarnockConverter m_converter{m_control, m_frontEnd.Events()};
};

TEST_F(VarnockConverterTest, ReportsASuccessfulConversion)
{
    const std::string src = m_temp.File("a.md");
    const std::string dst = m_temp.File("a.txt");
    WriteBytes(src, "hello\n");
    ASSERT_TRUE(m_converter.Convert(kMarkdownToText, src, dst, false));
    EXPECT_EQ(m_frontEnd.Started, std::vector<std::string>{src});
    ASSERT_FALSE(m_frontEnd.Progress.empty());
    EXPECT_EQ(m_frontEnd.Progress.front(), 0);
    EXPECT_EQ(m_frontEnd.Progress.back(), 100);
    EXPECT_TRUE(m_frontEnd.Errors.empty());
    EXPECT_EQ(m_frontEnd.Finished, std::vector<bool>{true});
    EXPECT_TRUE(m_converter.LastError().empty());
    EXPECT_TRUE(std::filesystem::exists(dst));
}

struct QuietCase
{
    const char* Name;
    bool Quiet;
    // Expected number of messages for one failure or one loss: 1 when shown, 0 when quiet.
    size_t MessagesShown;
};

class FilterMessages : public VarnockConverterTest, public ::testing::WithParamInterface<QuietCase>
{
};

TEST_P(FilterMessages, FailureIsShownUnlessQuiet)
{
    const std::string src = m_temp.File("bad.md");
    const std::string dst = m_temp.File("bad.txt");
    // The byte FF cannot occur in UTF-8, so reading this as Markdown text has to fail.
    WriteBytes(src, "\xFF\xFE broken");
    EXPECT_FALSE(m_converter.Convert(kMarkdownToText, src, dst, GetParam().Quiet));
    EXPECT_EQ(m_frontEnd.Errors.size(), GetParam().MessagesShown);
    EXPECT_NE(m_converter.LastError().find("UTF-8"), std::string::npos)
        << "the reason is kept for the log either way";
    EXPECT_EQ(m_frontEnd.Finished, std::vector<bool>{false});
    // A failed conversion must not leave a partial output file that could pass for a finished one.
    EXPECT_FALSE(std::filesystem::exists(dst));
}

// The CR LF is what causes the loss, as it cannot be told from LF on the way back. Quiet hides the
// message only; the result is true in both cases.
TEST_P(FilterMessages, LossIsShownUnlessQuietAndTheConversionSucceeds)
{
    const std::string src = m_temp.File("windows.md");
    WriteBytes(src, "line\r\n");
    EXPECT_TRUE(m_converter.Convert(kMarkdownToText, src, m_temp.File("w.txt"), GetParam().Quiet));
    EXPECT_EQ(m_frontEnd.Losses.size(), GetParam().MessagesShown);
    EXPECT_TRUE(m_frontEnd.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Options, FilterMessages,
                         ::testing::Values(QuietCase{"Shown", false, 1},
                                           QuietCase{"Quiet", true, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VarnockConverterTest, AFailedCallIsReportedEvenWhenQuiet)
{
    VarnockConversionEvents events = m_frontEnd.Events();
    // Only this callback is replaced, so the others still record into the fixture's front end. The
    // opening 0 passes and the first higher value throws, which places the exception inside a
    // running conversion.
    events.Progress = [](int percent) {
        if (percent > 0) {
            throw std::runtime_error("gauge gone");
        }
    };
    VarnockConverter converter(m_control, std::move(events));
    const std::string src = m_temp.File("a.md");
    const std::string dst = m_temp.File("a.txt");
    WriteBytes(src, "text\n");
    EXPECT_FALSE(converter.Convert(kMarkdownToText, src, dst, true));
    // Quiet is on, yet one error is expected, because a call that breaks down is not one of the
    // filter's own messages. The front end gets the fixed text, while the exception's words go to
    // LastError.
    EXPECT_EQ(m_frontEnd.Errors, std::vector<std::string>{engine::kConvertFileExceptionText});
    EXPECT_NE(converter.LastError().find("gauge gone"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dst));
}

TEST(VarnockConverterUnloaded, FailsWithAReason)
{
    engine::TVarnockControl control;
    FrontEnd frontEnd;
    VarnockConverter converter(control, frontEnd.Events());
    // The files named here do not exist and need not, since the control has no component loaded.
    // Finished must still arrive once, so a front end waiting for the end is released.
    EXPECT_FALSE(converter.Convert(kMarkdownToText, "a.md", "a.txt", true));
    EXPECT_FALSE(converter.LastError().empty());
    EXPECT_EQ(frontEnd.Finished, std::vector<bool>{false});
}

} // namespace
} // namespace tervane::convert::test
