// Under systemd the auto-start commands go to systemd-run as transient units of the user's
// service manager, with the TERVANE_* variables handed on; where systemd-run is missing or
// refuses, the ordinary detached start takes over.
#include "fake_system.h"
#include "link/transient_unit_starter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tervane::link::testing {
namespace {

class RecordingStarter final : public devsim::ProcessStarter
{
public:
    bool Start(const std::vector<std::string>& argv, std::string&) override
    {
        Started.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> Started;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TransientUnitStarterTest : public ::testing::Test
{
protected:
    bool Start(const std::vector<std::string>& argv)
    {
        SearchPathRunner tools({m_system.Tools()});
        TransientUnitStarter starter(tools, m_fallback, {{"TERVANE_DATA_DIR", "/data dir"}});
        std::string error;
        return starter.Start(argv, error);
    }

    FakeSystem m_system;
    RecordingStarter m_fallback;
};

TEST_F(TransientUnitStarterTest, CommandsRunAsTransientUnitsWithTheVariables)
{
    m_system.Script("systemd-run", "printf '%s\\n' \"$@\" > '" + m_system.Path("words") + "'\n");

    EXPECT_TRUE(Start({"tervane", "/autoexec", "/30"}));

    EXPECT_EQ(ReadAll(m_system.Path("words")), "--user\n--no-block\n--collect\n--quiet\n"
                                               "--setenv=TERVANE_DATA_DIR=/data dir\n--\n"
                                               "tervane\n/autoexec\n/30\n");
    EXPECT_TRUE(m_fallback.Started.empty());
}

TEST_F(TransientUnitStarterTest, RefusedOrMissingSystemdRunFallsBackToTheDetachedStart)
{
    EXPECT_TRUE(Start({"tervane", "/end"}));
    m_system.Tool("systemd-run", "", 1);
    EXPECT_TRUE(Start({"tervane", "/end"}));

    const std::vector<std::string> expected{"tervane", "/end"};
    EXPECT_EQ(m_fallback.Started, (std::vector<std::vector<std::string>>{expected, expected}));
}

TEST(TervaneEnvironmentTest, TakesOnlyTheProgramsVariables)
{
    ::setenv("TERVANE_TEST_VARIABLE", "a=b", 1);
    ::setenv("TERVANETEST_OTHER", "x", 1);
    const auto variables = TervaneEnvironment();
    ::unsetenv("TERVANE_TEST_VARIABLE");
    ::unsetenv("TERVANETEST_OTHER");
    const auto has = [&](const std::string& name) {
        for (const auto& [n, v] : variables)
            if (n == name)
                return v;
        return std::string("(none)");
    };
    EXPECT_EQ(has("TERVANE_TEST_VARIABLE"), "a=b");
    EXPECT_EQ(has("TERVANETEST_OTHER"), "(none)");
}

} // namespace
} // namespace tervane::link::testing
