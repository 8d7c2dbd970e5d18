/*
 * Checks a registry that is kept in files, with a file for each root, by writing values and
 * reading them back through the same or another object. The fixture supplies the name of a folder
 * that does not exist yet, so the first write has to create it. Two forked writers then compete
 * for one file, and the permission test hands its checks to AsOrdinaryUser(). The last test swaps
 * environment variables through a guard object to see which folder is chosen by default.
 */
#include "system/registry.h"

#include "../support/ordinary_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tervane::system {
namespace {

namespace fs = std::filesystem;

const RegistryRoot kLm = RegistryRoot::LocalMachine;
const RegistryRoot kCu = RegistryRoot::CurrentUser;

using tervane::test::AsOrdinaryUser;
using tervane::test::Held;

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tervane-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        m_dir = m_temp + "/registry";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // A test stopped half-way may have left the folder without write permission, which would
        // keep remove_all() from emptying it.
        fs::permissions(m_temp, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_temp, ignored);
    }

    std::string m_temp;
    std::string m_dir;
};

TEST_F(RegistryTest, StringsAndIntegersRoundTripThroughTheFile)
{
    Registry writer(m_dir);
    // This key starts with a backslash, while the next write and the reads leave it out; all of
    // them must reach the same key.
    ASSERT_EQ(writer.WriteString(kLm, "\\SOFTWARE\\Vendor\\App", "Path", "C:\\x y"),
              RegistryResult::Ok);
    ASSERT_EQ(writer.WriteInteger(kLm, "SOFTWARE\\Vendor\\App", "Count", -42), RegistryResult::Ok);

    Registry reader(m_dir); // a second object reads what the first stored
    std::string text;
    int64_t number = 0;
    EXPECT_EQ(reader.ReadString(kLm, "SOFTWARE\\Vendor\\App", "Path", text), RegistryResult::Ok);
    EXPECT_EQ(text, "C:\\x y");
    EXPECT_EQ(reader.ReadInteger(kLm, "SOFTWARE\\Vendor\\App", "Count", number),
              RegistryResult::Ok);
    EXPECT_EQ(number, -42);
    EXPECT_TRUE(fs::exists(m_dir + "/HKEY_LOCAL_MACHINE.ini"));
    EXPECT_FALSE(reader.KeyExists(kCu, "SOFTWARE\\Vendor\\App")) << "roots are separate";
}

TEST_F(RegistryTest, TextsWithAwkwardCharactersSurvive)
{
    // Names and texts that a line-based file could take for syntax: "=" could end a name early, a
    // line break could end a value, a leading "[" or ";" could begin a section or a comment, and
    // "%41" must not come back as "A".
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"equals=in name", "a=b"},
        {"percent%", "100% %41"},
        {"lines", "one\ntwo\r\nthree"},
        {"quotes", "\"C:\\Program Files\\t.exe\" /autoexec /30"},
        {"utf8", "\xe5\x90\x8d\xe5\x89\x8d"},
        {"", "the default value"},
        {"[section]", "[not a section]"},
        {"; comment", "; not a comment"},
        {"empty", ""},
    };
    Registry registry(m_dir);
    // All rows are written before the first is read, so a row that damages another one shows up as
    // well.
    for (const auto& [name, text] : rows)
        ASSERT_EQ(registry.WriteString(kCu, "Key", name, text), RegistryResult::Ok) << name;
    for (const auto& [name, text] : rows) {
        std::string read;
        EXPECT_EQ(registry.ReadString(kCu, "Key", name, read), RegistryResult::Ok) << name;
        EXPECT_EQ(read, text) << name;
    }
}

TEST_F(RegistryTest, LookupsIgnoreCaseAndKeepTheFirstSpelling)
{
    Registry registry(m_dir);
    ASSERT_EQ(registry.WriteString(kLm, "Software\\MyKey", "TervaneAutoExec", "one"),
              RegistryResult::Ok);
    // This differs from the first write in case only, so it must replace the text and keep the
    // spelling: one value named "TervaneAutoExec" holding "two", below one key named "MyKey".
    ASSERT_EQ(registry.WriteString(kLm, "SOFTWARE\\MYKEY", "tervaneautoexec", "two"),
              RegistryResult::Ok);

    std::string text;
    EXPECT_EQ(registry.ReadString(kLm, "software\\mykey", "TERVANEAUTOEXEC", text),
              RegistryResult::Ok);
    EXPECT_EQ(text, "two");
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry.Values(kLm, "software\\mykey", values), RegistryResult::Ok);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Name, "TervaneAutoExec");
    std::vector<std::string> keys;
    ASSERT_EQ(registry.SubKeyNames(kLm, "SOFTWARE", keys), RegistryResult::Ok);
    EXPECT_EQ(keys, std::vector<std::string>{"MyKey"});
}

TEST_F(RegistryTest, MissingThingsAndWrongTypesAreReported)
{
    Registry registry(m_dir);
    ASSERT_EQ(registry.WriteInteger(kLm, "K", "Number", 1), RegistryResult::Ok);
    std::string text;
    int64_t number = 0;
    // The value exists but holds a number, which has to be told apart from a value that is
    // missing.
    EXPECT_EQ(registry.ReadString(kLm, "K", "Number", text), RegistryResult::WrongType);
    EXPECT_EQ(registry.ReadString(kLm, "K", "Other", text), RegistryResult::NotFound);
    EXPECT_EQ(registry.ReadInteger(kLm, "Missing", "Number", number), RegistryResult::NotFound);
    EXPECT_EQ(registry.DeleteValue(kLm, "K", "Other"), RegistryResult::NotFound);
    EXPECT_EQ(registry.DeleteKey(kLm, "Missing"), RegistryResult::NotFound);
    // The length is given explicitly, because the text would otherwise end at the zero character
    // and become the ordinary name "A".
    EXPECT_EQ(registry.WriteString(kLm, std::string("A\0B", 3), "x", "y"),
              RegistryResult::InvalidName);
    EXPECT_FALSE(registry.ValueExists(kLm, "K", "Other"));
    EXPECT_TRUE(registry.ValueExists(kLm, "k", "NUMBER"));
}

TEST_F(RegistryTest, KeysAreCreatedEnumeratedAndDeletedWithTheirSubKeys)
{
    Registry registry(m_dir);
    ASSERT_EQ(registry.CreateKey(kLm, "A\\Empty"), RegistryResult::Ok);
    ASSERT_EQ(registry.WriteString(kLm, "A\\Full\\Deep", "v", "1"), RegistryResult::Ok);
    EXPECT_TRUE(registry.KeyExists(kLm, "A\\Empty")) << "an empty key persists";
    // Full was never written itself and exists as the parent of Deep. Leading, doubled and
    // trailing backslashes must make no difference.
    EXPECT_TRUE(registry.KeyExists(kLm, "\\A\\\\Full\\")) << "separators are forgiving";

    std::vector<std::string> keys;
    // Only direct children are listed, so Deep does not appear.
    ASSERT_EQ(registry.SubKeyNames(kLm, "A", keys), RegistryResult::Ok);
    EXPECT_EQ(keys, (std::vector<std::string>{"Empty", "Full"}));

    // The whole branch goes, although the key is named in another case, and the neighbouring key
    // Empty must remain.
    ASSERT_EQ(registry.DeleteKey(kLm, "a\\full"), RegistryResult::Ok);
    EXPECT_FALSE(registry.KeyExists(kLm, "A\\Full\\Deep"));
    EXPECT_TRUE(registry.KeyExists(kLm, "A\\Empty"));
    ASSERT_EQ(registry.DeleteValue(kLm, "A\\Empty", "none"), RegistryResult::NotFound);
}

// Both children add values to one key and so to one file. A write based on an outdated reading
// would drop what the other process stored in between. With 40 names each, w0_0 to w0_39 and w1_0
// to w1_39, exactly 80 values must be left.
TEST_F(RegistryTest, TwoWriterProcessesLoseNothing)
{
    constexpr int kPerWriter = 40;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // A child reports through its exit code, since a test failure recorded in it would not
        // reach the parent.
        if (pid == 0) {
            Registry registry(m_dir);
            for (int i = 0; i < kPerWriter; ++i) {
                const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
                if (registry.WriteInteger(kCu, "Shared", name, i) != RegistryResult::Ok)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // Waiting begins after both children have been started, so that their writes can overlap.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<RegistryValue> values;
    ASSERT_EQ(Registry(m_dir).Values(kCu, "Shared", values), RegistryResult::Ok);
    EXPECT_EQ(values.size(), 2u * kPerWriter);
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos)
            << "temporary file left: " << entry.path();
}

TEST_F(RegistryTest, AdminMeansTheLocalMachineFileMayBeWritten)
{
    const std::string dir = m_dir;
    const std::string temp = m_temp;
    // An ordinary user is needed because the superuser can write in spite of permission bits. The
    // checks are joined in one bool: after a failure && skips the rest, while the permission
    // changes still run and leave the folder in a known state.
    EXPECT_TRUE(AsOrdinaryUser(m_temp, [&] {
        Registry registry(dir);
        // Nothing exists at this path yet, so being able to create the folder has to count as
        // being allowed to write.
        bool held = Held(registry.IsAdmin(), "a folder that can still be created");
        held = held && Held(registry.WriteString(kLm, "SOFTWARE", "x", "1") == RegistryResult::Ok &&
                                registry.IsAdmin(),
                            "the written file");

        // Only the file becomes read-only. Its folder stays writable, where a new file could still
        // replace this one, so the refusal has to follow from the file's own permission.
        fs::permissions(registry.FilePath(kLm), fs::perms::owner_read);
        std::string text;
        held = held && Held(!registry.IsAdmin(), "a read-only file");
        held = held && Held(registry.WriteString(kLm, "SOFTWARE", "x", "2") ==
                                RegistryResult::AccessDenied,
                            "the refused write");
        held = held && Held(registry.ReadString(kLm, "SOFTWARE", "x", text) == RegistryResult::Ok &&
                                text == "1",
                            "a refused write changes nothing");
        held = held && Held(registry.WriteString(kCu, "SOFTWARE", "x", "2") == RegistryResult::Ok,
                            "the user's own root stays writable");

        // Without write permission the folder can be looked into, but nothing new can be made in
        // it.
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
        held = held && Held(!Registry(temp + "/new").IsAdmin(), "the folder cannot be created");
        // Full rights are given back so that the folder can be emptied at the end.
        fs::permissions(temp, fs::perms::owner_all);
        return held;
    }));
}

// Restores an environment variable when the test ends.
class ScopedEnv final
{
public:
    // Remembers whether the variable was set as well as its text, since unset and empty are
    // different states. A null value unsets the variable for the lifetime of the object.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            // The text is copied because a later setenv() can invalidate the pointer that getenv()
            // returned.
            m_old = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST(RegistryDirectoryTest, EnvironmentChoosesTheFolder)
{
    // A null registryDir or configHome means that the variable is unset for that row.
    struct Row
    {
        const char* intent;
        const char* registryDir;
        const char* configHome;
        const char* expected;
    };
    // The explicit folder is used as it stands, a config home gets "/tervane/registry" appended,
    // and the home folder gets "/.config" before that. A relative config home counts as absent, so
    // "rel" leads to the same folder as none.
    const Row rows[] = {
        {"explicit folder wins", "/r/dir", "/c", "/r/dir"},
        {"config home", nullptr, "/c", "/c/tervane/registry"},
        {"home fallback", nullptr, nullptr, "/h/.config/tervane/registry"},
        {"relative config home ignored", nullptr, "rel", "/h/.config/tervane/registry"},
    };
    ScopedEnv home("HOME", "/h");
    for (const Row& row : rows) {
        // These guards last for one pass, so one row's settings do not leak into the next, while
        // HOME stays "/h" for all rows.
        ScopedEnv dir("TERVANE_REGISTRY_DIR", row.registryDir);
        ScopedEnv config("XDG_CONFIG_HOME", row.configHome);
        EXPECT_EQ(DefaultRegistryDirectory(), row.expected) << row.intent;
    }
}

} // namespace
} // namespace tervane::system
