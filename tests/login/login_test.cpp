#include "login/login_command.h"
#include "login/tervane_login.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tervane::login {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty text, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteExecutable(const std::string& path, const std::string& text)
{
    // The temporary stream closes the file at the end of this statement; a script still open for
    // writing could not be executed.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(LoginCommandTest, SplitsTheCommandLineAsWindowsDoes)
{
    struct Row
    {
        const char* Intent;
        std::string Line;
        std::vector<std::string> Words;
    };
    const std::vector<Row> rows = {
        {"the registration command",
         "\"/opt/my apps/tervane\" /reg /autostart_on /30 /autoend_off",
         {"/opt/my apps/tervane", "/reg", "/autostart_on", "/30", "/autoend_off"}},
        {"runs of blanks and tabs separate once", "  a \t b  ", {"a", "b"}},
        {"an empty quoted word stays", "a \"\" b", {"a", "", "b"}},
        {"escaped quotation mark", R"(a\"b)", {"a\"b"}},
        {"even backslashes before a quote halve and quote", R"("a\\" b)", {"a\\", "b"}},
        {"backslashes elsewhere are plain", R"(C:\dir\x y)", {"C:\\dir\\x", "y"}},
        {"an unclosed quote runs to the end", "\"a b", {"a b"}},
        {"nothing", "", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitCommandLine(row.Line), row.Words) << row.Intent;
}

TEST(LoginCommandTest, QuotesEveryWordForTheShell)
{
    EXPECT_EQ(ShellQuote("plain"), "'plain'");
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped apostrophe
    // added and the quoting opened again.
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote("$(x) `y` \"z\""), "'$(x) `y` \"z\"'");
    // Without the empty pair of quotes the shell would drop the word and shift those after it.
    EXPECT_EQ(ShellQuote(""), "''");
}

TEST(LoginCommandTest, ConvertsWideTexts)
{
    std::string utf8;
    // The last character lies above U+FFFF: a surrogate pair in UTF-16 that must become one
    // four-byte sequence.
    EXPECT_TRUE(Utf16ToUtf8(u"Gr\u00fc\u00dfe \u7ba1\u7406 \U0001F511", utf8));
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it.
    EXPECT_EQ(utf8, "Gr\xc3\xbc\xc3\x9f" "e \xe7\xae\xa1\xe7\x90\x86 \xf0\x9f\x94\x91");
    // A high surrogate followed by a plain letter is no pair, so the whole conversion must fail.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    EXPECT_FALSE(Utf16ToUtf8(broken, utf8));
    EXPECT_FALSE(Utf16ToUtf8(nullptr, utf8));
}

TEST(LoginCommandTest, UserNamesThatSuCouldTakeAsOptionsAreRefused)
{
    for (const char* name : {"admin", "root", "first.last", "ad_min-2"})
        EXPECT_TRUE(IsAcceptableUserName(name)) << name;
    // A hyphen is refused at the start of a name but accepted inside one, as in ad_min-2 above.
    for (const char* name : {"", "-c", "--", "two words", "a\nb", "../x"})
        EXPECT_FALSE(IsAcceptableUserName(name)) << name;
}

// The library against a stand-in su on the PATH that records how it was called, asks for the
// password and compares it with the one in a file.
class LoginLibraryTest : public ::testing::Test
{
protected:
    static constexpr const char* kRight = "c0rrect-Horse";
    static constexpr const char* kWrong = "wr0ng-Battery";

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "tervane-login-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        fs::create_directories(m_temp + "/bin");
        std::ofstream(m_temp + "/expected") << kRight << '\n';
        // The logs are written before the password is checked, so they exist after a refusal too.
        // The script runs its second argument, which relies on the library passing -c and the
        // command first.
        WriteExecutable(m_temp + "/bin/su",
                        "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '" + m_temp + "/su-args'\n"
                        "env > '" + m_temp + "/su-env'\n"
                        "printf 'Password: '\n"
                        "IFS= read -r answer\n"
                        "if [ \"$answer\" = \"$(cat '" + m_temp + "/expected')\" ]; then\n"
                        "  exec /bin/sh -c \"$2\"\n"
                        "fi\n"
                        "echo 'su: Authentication failure'\n"
                        "exit 1\n");
        // Opening the FIFO for writing blocks until RecordedWords opens the other end. The library
        // call must therefore return without waiting for the started command.
        WriteExecutable(m_temp + "/record",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_temp + "/record.fifo'\n");
        ASSERT_EQ(::mkfifo((m_temp + "/record.fifo").c_str(), 0600), 0);

        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer from getenv. The old folders stay
        // on the PATH because the scripts need cat and env.
        m_oldPath = path ? path : "/usr/bin:/bin";
        ::setenv("PATH", (m_temp + "/bin:" + m_oldPath).c_str(), 1);

        const char* binDir = std::getenv("TERVANE_BIN_DIR");
        ASSERT_NE(binDir, nullptr);
        m_library = ::dlopen((std::string(binDir) + "/libtervane-login.so").c_str(), RTLD_NOW);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        // dlsym gives an untyped pointer, so the function type must match what the library
        // exports.
        m_call = reinterpret_cast<CallCreateProcessWithLogonWFn>(
            ::dlsym(m_library, "CallCreateProcessWithLogonW"));
        ASSERT_NE(m_call, nullptr);
    }
    void TearDown() override
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        // Still null if SetUp stopped at an earlier assertion, since TearDown runs even then.
        if (m_library)
            ::dlclose(m_library);
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    // Calls the library with this process's output going to a file, which is returned.
    int Call(const std::u16string& commandLine, const std::u16string& user,
             const std::u16string& password, std::string& output)
    {
        const std::string capture = m_temp + "/output";
        const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The copies keep the real output reachable, so that it can be put back after the call.
        const int savedOut = ::dup(1);
        const int savedErr = ::dup(2);
        ::dup2(file, 1);
        ::dup2(file, 2);
        const int result = m_call(nullptr, commandLine.c_str(), user.c_str(), password.c_str());
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        ::close(file);
        output = ReadFile(capture);
        return result;
    }

    // What the record script wrote, waiting (with a guard) for it to finish.
    std::vector<std::string> RecordedWords()
    {
        // Without O_NONBLOCK this open would hang for good if the command had never been started.
        const int fifo = ::open((m_temp + "/record.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fifo, POLLIN, 0};
            if (::poll(&entry, 1, 1000) <= 0)
                continue;
            char buffer[512];
            const ssize_t count = ::read(fifo, buffer, sizeof buffer);
            // End of file counts once the writer has hung up; a read that merely finds nothing yet
            // is tried again until the deadline.
            if (count > 0)
                text.append(buffer, static_cast<size_t>(count));
            else if (count == 0 && (entry.revents & POLLHUP))
                break;
        }
        ::close(fifo);
        std::vector<std::string> words;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            words.push_back(line);
        return words;
    }

    void ExpectNoTraceOf(const std::string& secret, const std::string& output)
    {
        EXPECT_EQ(ReadFile(m_temp + "/su-args").find(secret), std::string::npos);
        EXPECT_EQ(ReadFile(m_temp + "/su-env").find(secret), std::string::npos);
        EXPECT_EQ(output.find(secret), std::string::npos);
    }

    // Widens byte by byte, so it is right for ASCII text alone.
    std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    std::string m_temp;
    std::string m_oldPath;
    void* m_library = nullptr;
    CallCreateProcessWithLogonWFn m_call = nullptr;
};

TEST_F(LoginLibraryTest, RightPasswordStartsTheCommandWithItsWordsUntouched)
{
    const std::string pwned = m_temp + "/pwned";
    const std::u16string commandLine = Wide("\"" + m_temp + "/record\" /reg \"two words\" \"$(touch " +
                                            pwned + ")\" it's");
    std::string output;
    EXPECT_EQ(Call(commandLine, u"admin", Wide(kRight), output), 1);

    EXPECT_EQ(RecordedWords(), (std::vector<std::string>{"/reg", "two words",
                                                         "$(touch " + pwned + ")", "it's"}));
    // Checked after the words have arrived: a shell would have expanded the substitution before
    // starting the record script, so the file would exist by now.
    EXPECT_FALSE(fs::exists(pwned)) << "no word of the command line reaches a shell unquoted";
    const std::string args = ReadFile(m_temp + "/su-args");
    EXPECT_EQ(args.substr(0, 3), "-c\n");
    EXPECT_NE(args.find("\n--\nadmin\n"), std::string::npos) << args;
    ExpectNoTraceOf(kRight, output);
}

TEST_F(LoginLibraryTest, WrongPasswordIsRefusedWithoutLeakingIt)
{
    const std::string ran = m_temp + "/ran";
    std::string output;
    EXPECT_EQ(Call(Wide("\"/usr/bin/touch\" \"" + ran + "\""), u"admin", Wide(kWrong), output), 0);
    EXPECT_FALSE(fs::exists(ran));
    ExpectNoTraceOf(kWrong, output);
}

TEST_F(LoginLibraryTest, NothingStartsWithoutSuOrWithAnOptionForAUser)
{
    const std::string ran = m_temp + "/ran";
    const std::u16string command = Wide("\"/usr/bin/touch\" \"" + ran + "\"");
    std::string output;

    EXPECT_EQ(Call(command, u"-c", Wide(kRight), output), 0);
    EXPECT_FALSE(fs::exists(m_temp + "/su-args")) << "su was not even asked";

    // With su nowhere on the PATH, the command is still given by its full path, so it would run if
    // the library started it directly.
    fs::create_directories(m_temp + "/empty");
    ::setenv("PATH", (m_temp + "/empty").c_str(), 1);
    EXPECT_EQ(Call(command, u"admin", Wide(kRight), output), 0);
    EXPECT_FALSE(fs::exists(ran));
}

} // namespace
} // namespace tervane::login
