// A loaded conversion component whose events are recorded, and the filter identifiers that
// jobs store (written out here so that a changed identifier fails the tests).
#pragma once

#include "convert_test_support.h"

#include "engine/varnock_control.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tervane::convert::test {

inline constexpr const char* kPngToBmp = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A01}";
inline constexpr const char* kBmpToPng = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A02}";
inline constexpr const char* kJpgToBmp = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A03}";
inline constexpr const char* kJpegToBmp = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A04}";
inline constexpr const char* kMarkdownToText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A05}";
inline constexpr const char* kTextToMarkdown = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A06}";
inline constexpr const char* kPcTextToText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A07}";
inline constexpr const char* kTextToPcText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A08}";

struct RecordedEvents
{
    int Begins = 0;
    std::vector<int> Progress;
    std::vector<std::pair<int, std::string>> Errors;
    std::vector<std::string> Losses;
};

class ComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        ASSERT_TRUE(m_control.Load(ComponentPath())) << m_control.LoadError();
        ASSERT_TRUE(m_control.FilterInit(nullptr));
        engine::VarnockHandlers handlers;
        handlers.OnBiginConversion = [this] { ++m_events.Begins; };
        handlers.OnConvertProgress = [this](int percent, bool& cancel) {
            m_events.Progress.push_back(percent);
            cancel = m_cancelAt >= 0 && percent >= m_cancelAt;
        };
        handlers.OnConvertError = [this](int code, const std::string& text) {
            m_events.Errors.emplace_back(code, text);
        };
        handlers.OnConvertLoss = [this](const std::string& text) {
            m_events.Losses.push_back(text);
        };
        m_control.SetHandlers(std::move(handlers));
    }

    bool Convert(const std::string& filterId, const std::string& source, const std::string& dest)
    {
        m_events = {};
        return m_control.ConvertFile(filterId, source, dest);
    }

    engine::TVarnockControl m_control;
    TempFolder m_temp;
    RecordedEvents m_events;
    int m_cancelAt = -1; // progress percentage at which the handler cancels
};

namespace {

// Table rows print as their name, so that test listings stay readable. (The rows live in each
// file's unnamed namespace, which is this one.)
template <typename Row>
requires requires(const Row& row)
{
    row.Name;
}
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.Name;
}

} // namespace

} // namespace tervane::convert::test
