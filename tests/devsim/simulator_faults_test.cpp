/*
 * Runs the simulator with a FaultPlan, a plan of failures given before start-up, and checks that
 * the planned calls fail while their neighbours work. A plan takes effect through Restart, which
 * ends the running simulator and starts it again with the new settings, so each simulator test
 * restarts before its first device call. Three kinds of plan appear: failing the nth call of an
 * operation, disconnecting after a number of bytes, and returning zero counts from reads or sizes.
 * The last test needs no simulator and checks how a plan is parsed from environment variables.
 */
#include "simulator_fixture.h"

#include <map>

namespace tervane::devsim::testing {
namespace {

TEST_F(SimulatorTest, TheNthWriteFails)
{
    FaultPlan faults;
    // The plan is indexed by operation, and the numbers are call positions counted from 1: {3}
    // lets writes 1 and 2 through, fails write 3 and lets write 4 through.
    faults.FailCalls[static_cast<std::size_t>(FaultOp::Write)] = {3};
    Restart(faults);
    const ce::HANDLE file = Open("\\w.txt", ce::GENERIC_WRITE, ce::CREATE_ALWAYS);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    std::vector<bool> results;
    for (int i = 0; i < 4; ++i) {
        // Starts at a value no write here can return, so the check for 0 below proves that the
        // failing call set the count itself.
        ce::DWORD written = 99;
        results.push_back(m_sim.CeWriteFile(file, "ab", 2, &written) != 0);
        if (!results.back()) {
            EXPECT_EQ(written, 0u);
        }
    }
    m_sim.CeCloseHandle(file);
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true}));
    // Three successful writes of two bytes make six. The fourth lands directly behind the second,
    // so the failed call did not move the file position either.
    EXPECT_EQ(ReadHostFile(Host("w.txt")), "ababab") << "the failed write wrote nothing";
}

TEST_F(SimulatorTest, PlannedFailuresOfOtherOperations)
{
    WriteHostFile(Host("a.txt"), "a");
    FaultPlan faults;
    // Each operation keeps its own count. With {1} everywhere, the first open, read, delete and so
    // on fails independently of the others, and the second call of each goes through.
    faults.FailCalls[static_cast<std::size_t>(FaultOp::Open)] = {1};
    faults.FailCalls[static_cast<std::size_t>(FaultOp::Delete)] = {1};
    faults.FailCalls[static_cast<std::size_t>(FaultOp::Move)] = {1};
    faults.FailCalls[static_cast<std::size_t>(FaultOp::CreateDirectory)] = {1};
    faults.FailCalls[static_cast<std::size_t>(FaultOp::RemoveDirectory)] = {1};
    faults.FailCalls[static_cast<std::size_t>(FaultOp::Read)] = {1};
    Restart(faults);

    EXPECT_EQ(Open("\\a.txt", ce::GENERIC_READ, ce::OPEN_EXISTING), ce::INVALID_HANDLE_VALUE);
    const ce::HANDLE file = Open("\\a.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    char c = 0;
    ce::DWORD read = 0;
    EXPECT_FALSE(m_sim.CeReadFile(file, &c, 1, &read));
    EXPECT_TRUE(m_sim.CeReadFile(file, &c, 1, &read));
    m_sim.CeCloseHandle(file);

    // Calls the operation two times and returns both outcomes. The first result is stored in a
    // variable because the order in which function arguments are evaluated is unspecified, so two
    // calls inside make_pair could swap.
    const auto twice = [](auto call) {
        const bool first = call() != 0;
        return std::make_pair(first, call() != 0);
    };
    // These four steps build on each other: the second create makes the folder that the remove
    // needs, and the second move produces the b.txt that the delete needs. A planned failure must
    // leave the disk unchanged, or the repeated call would fail too.
    EXPECT_EQ(twice([&] { return m_sim.CeCreateDirectory(Wide("\\d").c_str()); }),
              std::make_pair(false, true));
    EXPECT_EQ(twice([&] { return m_sim.CeRemoveDirectory(Wide("\\d").c_str()); }),
              std::make_pair(false, true));
    EXPECT_EQ(twice([&] { return m_sim.CeMoveFile(Wide("\\a.txt").c_str(), Wide("\\b.txt").c_str()); }),
              std::make_pair(false, true));
    EXPECT_EQ(twice([&] { return m_sim.CeDeleteFile(Wide("\\b.txt").c_str()); }),
              std::make_pair(false, true));
}

TEST_F(SimulatorTest, ThePlugIsPulledAfterSoManyBytes)
{
    FaultPlan faults;
    // The budget counts bytes across writes. Of 5 bytes the first write uses 3, so the second can
    // store 2 of its 4 ("de") before the connection drops.
    faults.DisconnectAfterBytes = 5;
    Restart(faults);
    const ce::HANDLE file = Open("\\big.bin", ce::GENERIC_WRITE, ce::CREATE_ALWAYS);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    ce::DWORD written = 0;
    EXPECT_TRUE(m_sim.CeWriteFile(file, "abc", 3, &written));
    EXPECT_FALSE(m_sim.CeWriteFile(file, "defg", 4, &written));
    // A failing write can still report progress: the call returns false, yet the count and the
    // host file agree on the two bytes stored.
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ReadHostFile(Host("big.bin")), "abcde");

    ConnectionState state;
    m_store.ReadState(state);
    EXPECT_FALSE(state.Connected) << "the state file says so, for the CLI too";
    // The file is still on the host, as just read, but without a connection the device API no
    // longer finds it.
    EXPECT_EQ(Attributes("\\big.bin"), ce::INVALID_FILE_ATTRIBUTES);

    // Only the connection is restored, the simulator keeps running with the same plan. Ten bytes
    // would exceed the limit of 5 if it were armed again.
    Reconnect();
    EXPECT_TRUE(WriteDevice("\\again.bin", "0123456789")) << "the plug is pulled once";
}

TEST_F(SimulatorTest, ReadsAndSizesComeBackEmptyAsPlanned)
{
    WriteHostFile(Host("r.txt"), "xyz");
    FaultPlan faults;
    // One read goes through, the next two return nothing, then data flows again: counts 1, 0, 0,
    // 1. The planned empty reads succeed with a count of 0, just as at the end of a file.
    faults.ZeroReads = 2;
    faults.ZeroReadsAfter = 1;
    faults.ZeroSizes = 1;
    Restart(faults);
    const ce::HANDLE file = Open("\\r.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    EXPECT_EQ(m_sim.CeGetFileSize(file, nullptr), 0u);
    EXPECT_EQ(m_sim.CeGetFileSize(file, nullptr), 3u);
    std::vector<ce::DWORD> counts;
    for (int i = 0; i < 4; ++i) {
        char c = 0;
        ce::DWORD read = 9;
        EXPECT_TRUE(m_sim.CeReadFile(file, &c, 1, &read));
        counts.push_back(read);
    }
    EXPECT_EQ(counts, (std::vector<ce::DWORD>{1, 0, 0, 1}));
    m_sim.CeCloseHandle(file);
}

TEST(FaultPlanTest, ReadFromTheEnvironment)
{
    const std::map<std::string, std::string> env = {
        {"TERVANE_DEVSIM_FAIL_WRITE", "3"},
        {"TERVANE_DEVSIM_FAIL_OPEN", "2,5"},
        {"TERVANE_DEVSIM_FAIL_DELETE", "zero"},
        {"TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES", "0"},
        {"TERVANE_DEVSIM_ZERO_READS", "4"},
    };
    // Stands in for getenv: a null pointer means the variable is not set. The returned pointer
    // refers to a string inside env, which outlives the parsing.
    const auto lookup = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    const FaultPlan plan = FaultPlan::FromEnvironment(lookup);
    EXPECT_EQ(plan.FailCalls[static_cast<std::size_t>(FaultOp::Write)], std::vector<uint64_t>{3});
    EXPECT_EQ(plan.FailCalls[static_cast<std::size_t>(FaultOp::Open)],
              (std::vector<uint64_t>{2, 5}));
    // Text that is not a number leaves the list empty instead of failing the whole plan.
    EXPECT_TRUE(plan.FailCalls[static_cast<std::size_t>(FaultOp::Delete)].empty());
    // 0 is a real setting and differs from the default of -1 checked below, which stands for no
    // planned disconnect.
    EXPECT_EQ(plan.DisconnectAfterBytes, 0);
    EXPECT_EQ(plan.ZeroReads, 4u);
    EXPECT_EQ(plan.ZeroReadsAfter, 0u);

    const auto nothing = [](const char*) -> const char* { return nullptr; };
    EXPECT_EQ(FaultPlan::FromEnvironment(nothing).DisconnectAfterBytes, -1);
    // Takes the same lookup as the parser, and must tell a set of fault variables from none.
    EXPECT_NE(FaultPlan::Fingerprint(lookup), FaultPlan::Fingerprint(nothing));
}

} // namespace
} // namespace tervane::devsim::testing
