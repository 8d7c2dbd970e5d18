// Every program answers --help on standard output and --version with the build's version, and
// ends with 0 without doing anything else: the desktop program opens no window (a display it
// would need does not exist here).
#include "child_process.h"
#include "common/program_version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tervane::integration {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct ProgramCase
{
    const char* Program;
    const char* HelpStart;
};

void PrintTo(const ProgramCase& row, std::ostream* out)
{
    *out << row.Program;
}

class ProgramOptionsTest : public ::testing::TestWithParam<ProgramCase>
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TERVANE_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "TERVANE_BIN_DIR is not set";
        m_program = std::string(bin) + "/" + GetParam().Program;
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << GetParam().Program << " is not built";
    }

    ProcessResult Run(const std::string& option) const
    {
        // A window would need this display, which nobody serves: the program would abort.
        return RunProcess(m_program, {option}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":none"}});
    }

    std::string m_program;
};

TEST_P(ProgramOptionsTest, HelpPrintsTheUsageAndEnds)
{
    const ProcessResult result = Run("--help");
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_THAT(result.Out, StartsWith(GetParam().HelpStart));
}

TEST_P(ProgramOptionsTest, VersionPrintsTheBuildsVersionAndEnds)
{
    const ProcessResult result = Run("--version");
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_THAT(result.Out, StartsWith(std::string(GetParam().Program) + " (Tervane) " +
                                       common::ProgramVersion() + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsTest,
                         ::testing::Values(ProgramCase{"tervane", "usage: tervane "},
                                           ProgramCase{"tervane-run", "usage: tervane-run "},
                                           ProgramCase{"tervane-link", "usage: tervane-link "},
                                           ProgramCase{"tervane-devsim", "Usage: tervane-devsim "},
                                           ProgramCase{"tervane-convert-register",
                                                       "usage: tervane-convert-register"}),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.Program))
                                 if (c != '-')
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace tervane::integration
