/*
 * Checks how the program's start and end commands are registered, on a registry kept under a
 * temporary folder. AutoRegister writes or deletes one value under a connect key and one under a
 * disconnect key, and Check compares wanted settings with what is there. Registrations made by the
 * fixture share one registry and one notifier, so a test can write as administrator, then act as
 * another user and look at the collected messages. A registration built without an admin check
 * goes by whether the store can be written.
 */
#include "system/autostart.h"

#include "system/registry.h"

#include "../support/ordinary_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tervane::system {
namespace {

namespace fs = std::filesystem;

const RegistryRoot kLm = RegistryRoot::LocalMachine;
const std::string kProgram = "/opt/tervane/bin/tervane";

class RecordingNotifier final : public RegistrationNotifier
{
public:
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    std::vector<std::string> Errors;
};

using tervane::test::AsOrdinaryUser;
using tervane::test::Held;

class AutoStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tervane-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        m_registry = std::make_unique<Registry>(m_temp + "/registry");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Gives back the write right that the read-only test takes away; without it an ordinary
        // user's remove_all could not delete the file in that folder.
        fs::permissions(m_temp + "/registry", fs::perms::owner_all, fs::perm_options::add,
                        ignored);
        fs::remove_all(m_temp, ignored);
    }

    AutoStartRegistration Registration(AdminCheck isAdmin = {})
    {
        return AutoStartRegistration(*m_registry, kProgram, m_notifier, std::move(isAdmin));
    }
    std::string Value(const char* key) const
    {
        std::string text;
        m_registry->ReadString(kLm, key, kAutoExecValueName, text);
        return text;
    }
    bool HasValue(const char* key) const
    {
        return m_registry->ValueExists(kLm, key, kAutoExecValueName);
    }
    std::string FileText() const
    {
        // Reads the stored file as it is, past the Registry class, so a comparison before and
        // after also catches changes to other keys.
        std::ifstream in(m_registry->FilePath(kLm));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_temp;
    std::unique_ptr<Registry> m_registry;
    RecordingNotifier m_notifier;
};

TEST_F(AutoStartTest, ConnectValueCarriesTheWaitOnlyWhenItIsNotZero)
{
    struct Row
    {
        const char* Intent;
        int Wait;
        std::string Expected;
    };
    const std::vector<Row> rows = {
        {"no wait: ends in /autoexec", 0, "\"" + kProgram + "\" /autoexec"},
        {"wait 30: a blank, a slash and 30 follow", 30, "\"" + kProgram + "\" /autoexec /30"},
    };
    // The rows share one registry, so the second run has to replace the value without a wait by
    // one ending in " /30".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Intent);
        EXPECT_TRUE(Registration([] { return true; }).AutoRegister(true, false, row.Wait));
        EXPECT_EQ(Value(kAutoStartOnConnectKey), row.Expected);
        EXPECT_FALSE(HasValue(kAutoStartOnDisconnectKey));
        EXPECT_EQ(ConnectCommand(kProgram, row.Wait), row.Expected);
    }
    EXPECT_TRUE(m_notifier.Errors.empty());
}

TEST_F(AutoStartTest, AutoEndWritesTheEndCommand)
{
    ASSERT_TRUE(Registration([] { return true; }).AutoRegister(true, true, 0));
    EXPECT_EQ(Value(kAutoStartOnDisconnectKey), "\"" + kProgram + "\" /end");
}

TEST_F(AutoStartTest, BothOptionsOffDeleteBothValuesAndSucceed)
{
    AutoStartRegistration registration = Registration([] { return true; });
    ASSERT_TRUE(registration.AutoRegister(true, true, 30));
    ASSERT_TRUE(HasValue(kAutoStartOnConnectKey));

    EXPECT_TRUE(registration.AutoRegister(false, false, 0));
    EXPECT_FALSE(HasValue(kAutoStartOnConnectKey));
    EXPECT_FALSE(HasValue(kAutoStartOnDisconnectKey));
    // Check treats a missing key differently from a key without the value, as
    // MissingKeysDisagreeWithEverythingOff shows, so deleting the keys here could change its
    // answer.
    EXPECT_TRUE(m_registry->KeyExists(kLm, kAutoStartOnConnectKey)) << "keys stay";
    EXPECT_TRUE(m_notifier.Errors.empty());
}

TEST_F(AutoStartTest, OtherValuesOfTheKeysAreLeftAlone)
{
    ASSERT_EQ(m_registry->WriteString(kLm, kAutoStartOnConnectKey, "OtherProgram", "x"),
              RegistryResult::Ok);
    ASSERT_TRUE(Registration([] { return true; }).AutoRegister(false, false, 0));
    EXPECT_TRUE(m_registry->ValueExists(kLm, kAutoStartOnConnectKey, "OtherProgram"));
}

TEST_F(AutoStartTest, NonAdministratorIsToldAndNothingChanges)
{
    AutoStartRegistration admin = Registration([] { return true; });
    // Something must be registered first, or the refused request to switch everything off would
    // have nothing to delete and the file comparison would prove nothing.
    ASSERT_TRUE(admin.AutoRegister(true, true, 10));
    const std::string before = FileText();

    AutoStartRegistration user = Registration([] { return false; });
    EXPECT_FALSE(user.IsAdmin());
    EXPECT_FALSE(user.AutoRegister(false, false, 0));
    EXPECT_EQ(m_notifier.Errors, std::vector<std::string>{"This user cannot operate the Windows registry."});
    EXPECT_EQ(FileText(), before);
}

TEST_F(AutoStartTest, ReadOnlyRegistryFolderMeansNoAdministrator)
{
    ASSERT_TRUE(Registration().AutoRegister(true, false, 0)); // the store itself decides
    const std::string before = FileText();
    const std::string folder = m_temp + "/registry";
    // As root this runs in a forked child, whose notifier and failed assertions the parent does
    // not see. The lambda therefore checks everything itself through Held and hands back one bool.
    EXPECT_TRUE(AsOrdinaryUser(m_temp, [&] {
        // The folder keeps its execute bit, without which the file in it could neither have its
        // mode changed nor be read afterwards.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(m_registry->FilePath(kLm), fs::perms::owner_read);
        AutoStartRegistration registration = Registration();
        bool held = Held(!registration.IsAdmin(), "no administrator");
        held = held && Held(!registration.AutoRegister(false, true, 0), "the refused write");
        held = held && Held(m_notifier.Errors == std::vector<std::string>{kNoRegistryAccessText},
                            "the message");
        return held && Held(FileText() == before, "the file unchanged");
    }));
}

TEST_F(AutoStartTest, AProgramPathThatCannotBeQuotedIsRefused)
{
    RecordingNotifier notifier;
    // The command puts the path in double quotes, and a quote inside it would end them early.
    // Registration() always uses kProgram, so this test builds its own object. The administrator
    // check passes, which leaves the path as the reason for the refusal.
    AutoStartRegistration registration(*m_registry, "/opt/odd\"name/tervane", notifier,
                                       [] { return true; });
    EXPECT_FALSE(registration.AutoRegister(true, true, 0));
    EXPECT_EQ(notifier.Errors, std::vector<std::string>{"Failed to operate the Windows registry."});
    EXPECT_FALSE(HasValue(kAutoStartOnConnectKey));
}

struct CheckRow
{
    const char* Intent;
    const char* Connect;    // nullptr: no value
    const char* Disconnect; // nullptr: no value
    AutoStartOptions Settings;
    bool Agrees;
    AutoStartOptions Registered;
};

void PrintTo(const CheckRow& row, std::ostream* out)
{
    *out << row.Intent;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the one of AutoStartTest.
class RegistrationCheckTest : public AutoStartTest, public ::testing::WithParamInterface<CheckRow>
{
};

TEST_P(RegistrationCheckTest, ComparesTheSettingsWithTheRegistry)
{
    const CheckRow& row = GetParam();
    // Both keys exist in every row, so nullptr stands for a missing value and not for a missing
    // key.
    ASSERT_EQ(m_registry->CreateKey(kLm, kAutoStartOnConnectKey), RegistryResult::Ok);
    ASSERT_EQ(m_registry->CreateKey(kLm, kAutoStartOnDisconnectKey), RegistryResult::Ok);
    // An empty string is written as a value, nullptr writes none. The value name is spelled out
    // here, so the rows that expect auto start also fail if kAutoExecValueName changes.
    if (row.Connect)
        m_registry->WriteString(kLm, kAutoStartOnConnectKey, "tervaneautoexec", row.Connect);
    if (row.Disconnect)
        m_registry->WriteString(kLm, kAutoStartOnDisconnectKey, kAutoExecValueName,
                                row.Disconnect);

    const RegistrationCheck check = Registration().Check(row.Settings);
    EXPECT_EQ(check.Agrees, row.Agrees);
    EXPECT_EQ(check.Registered.AutoStart, row.Registered.AutoStart);
    EXPECT_EQ(check.Registered.AutoEnd, row.Registered.AutoEnd);
    EXPECT_EQ(check.Registered.WaitSec, row.Registered.WaitSec);
    EXPECT_TRUE(m_notifier.Errors.empty()) << "the caller shows the disagreement";
}

// Paths of this program hold slashes, so the wait must not be found inside the path.
const char* const kWait30 = "\"/opt/30/tervane\" /autoexec /30";

// The reported wait is the wanted one when the command carries it behind /autoexec, otherwise 0: a
// registered 30 gives 30 for a wanted 30, but 0 for 20 and also for 3, which must not match the
// start of /30. An empty start value counts as off, and so does an end value without /end.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegistrationCheckTest,
    ::testing::Values(
        CheckRow{"all off and nothing registered", nullptr, nullptr, {}, true, {}},
        CheckRow{"wait 30 registered agrees with wait 30", kWait30, nullptr,
                 {true, false, 30}, true, {true, false, 30}},
        CheckRow{"wait 30 registered disagrees with wait 20: the wait becomes 0", kWait30,
                 nullptr, {true, false, 20}, false, {true, false, 0}},
        CheckRow{"wait 3 is not found in /30", kWait30, nullptr, {true, false, 3}, false,
                 {true, false, 0}},
        CheckRow{"a wait only in the path is no wait", "\"/opt/30/tervane\" /autoexec", nullptr,
                 {true, false, 30}, false, {true, false, 0}},
        CheckRow{"value present while auto start is off: on with wait 0", kWait30, nullptr,
                 {false, false, 0}, false, {true, false, 0}},
        CheckRow{"auto start on but value empty: off, and the wait is 0", "", nullptr,
                 {true, false, 30}, false, {false, false, 0}},
        CheckRow{"auto start on but no value: off", nullptr, nullptr, {true, false, 0}, false,
                 {false, false, 0}},
        CheckRow{"auto end registered and wanted", "\"/p\" /autoexec", "\"/p\" /end",
                 {true, true, 0}, true, {true, true, 0}},
        CheckRow{"auto end value without /end: off", "\"/p\" /autoexec", "\"/p\" /autoexec",
                 {true, true, 0}, false, {true, false, 0}},
        CheckRow{"auto end value present while off: on", "\"/p\" /autoexec", "\"/p\" /end",
                 {true, false, 0}, false, {true, true, 0}}),
    [](const ::testing::TestParamInfo<CheckRow>& info) {
        std::string name;
        // GoogleTest wants letters, digits and underscores in a test name, so other characters are
        // replaced. The intents must still differ from each other after that.
        for (const char* c = info.param.Intent; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(AutoStartTest, MissingKeysDisagreeWithEverythingOff)
{
    struct Row
    {
        const char* Intent;
        bool CreateConnect;
        bool CreateDisconnect;
    };
    const std::vector<Row> rows = {
        {"no keys at all", false, false},
        {"only the connect key", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Intent);
        // SetUp runs once for the test and not for each row, so the keys left by the row before
        // have to go first.
        m_registry->DeleteKey(kLm, "\\SOFTWARE");
        if (row.CreateConnect)
            m_registry->WriteString(kLm, kAutoStartOnConnectKey, kAutoExecValueName,
                                    ConnectCommand(kProgram, 30));
        if (row.CreateDisconnect)
            m_registry->CreateKey(kLm, kAutoStartOnDisconnectKey);
        const RegistrationCheck check = Registration().Check({true, true, 30});
        EXPECT_FALSE(check.Agrees);
        // In the second row the connect value matches the wanted start and wait, yet nothing is
        // reported as registered: the missing disconnect key discards both halves.
        EXPECT_EQ(check.Registered, AutoStartOptions{});
    }
}

TEST_F(AutoStartTest, WhatIsRegisteredAgreesWithWhatWasAsked)
{
    AutoStartRegistration registration = Registration([] { return true; });
    // The steps build on each other: the second must drop the wait of 600 and the end value, the
    // third the start value, or Check would find leftovers and disagree.
    for (const AutoStartOptions& options :
         {AutoStartOptions{true, true, 600}, AutoStartOptions{true, false, 0},
          AutoStartOptions{false, false, 0}}) {
        ASSERT_TRUE(registration.AutoRegister(options));
        EXPECT_TRUE(registration.Check(options).Agrees);
    }
}

} // namespace
} // namespace tervane::system
