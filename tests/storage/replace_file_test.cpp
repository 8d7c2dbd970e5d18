/*
 * Runs the write loop and the replacing of a file against scripted results of write(2), so that
 * short, interrupted and failing writes happen on demand. ScriptedWrite hands out the call,
 * WriteFully and ReplacingFile use it in place of the real one, and the script records what it
 * took. The last test works on real files and looks at what a failed replacement leaves in the
 * folder.
 */
#include "storage/replace_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace tervane::storage {
namespace {

namespace fs = std::filesystem;

// A write(2) stand-in that answers from a script: a positive entry takes that many bytes (at
// most what is offered), 0 takes nothing, -1 fails with EINTR, -2 with EIO. It gives up after
// the script, so a caller that kept retrying ends the test instead of hanging it.
class ScriptedWrite
{
public:
    explicit ScriptedWrite(std::vector<int> script) : m_script(std::move(script)) {}

    WriteCall Call()
    {
        // The callable holds a pointer to this object, so the object must outlive it, and copies
        // of the callable go on through the same script. errno is set as write(2) does, since it
        // alone tells an interruption from a failure when both return -1.
        return [this](int, const char* data, std::size_t size) -> std::ptrdiff_t {
            if (m_calls >= m_script.size()) {
                errno = EIO;
                m_overrun = true;
                return -1;
            }
            const int step = m_script[m_calls++];
            if (step < 0) {
                errno = step == -1 ? EINTR : EIO;
                return -1;
            }
            const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(step), size);
            m_taken.append(data, taken);
            return static_cast<std::ptrdiff_t>(taken);
        };
    }
    const std::string& Taken() const { return m_taken; }
    bool Overrun() const { return m_overrun; }

private:
    std::vector<int> m_script;
    std::size_t m_calls = 0;
    std::string m_taken;
    bool m_overrun = false;
};

struct WriteCase
{
    const char* intent;
    std::vector<int> script;
    bool ok;
};

class WriteFullyTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteFullyTest, WritesEverythingOrFails)
{
    ScriptedWrite write(GetParam().script);
    // Descriptor -1 is no open file; the script answers the calls, so none of them needs one.
    EXPECT_EQ(WriteFully(-1, "0123456789", write.Call()), GetParam().ok);
    EXPECT_FALSE(write.Overrun());
    if (GetParam().ok) {
        EXPECT_EQ(write.Taken(), "0123456789");
    }
}

// An interruption is retried and does not count as progress: -1, 4, -1, 6 takes 4 + 6 = 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    Writes, WriteFullyTest,
    ::testing::Values(WriteCase{"all at once", {10}, true},
                      WriteCase{"in pieces", {3, 3, 4}, true},
                      WriteCase{"interrupted then done", {-1, 4, -1, 6}, true},
                      WriteCase{"nothing taken is an error", {0}, false},
                      WriteCase{"nothing taken after a piece is an error", {4, 0}, false},
                      WriteCase{"failure", {5, -2}, false}),
    [](const ::testing::TestParamInfo<WriteCase>& info) {
        std::string name = info.param.intent;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReplacingFileTest, WriteThatTakesNothingLeavesTheTargetAndNoTemporaryFile)
{
    std::string pattern = (fs::temp_directory_path() / "tervane-replace-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const std::string target = (folder / "job.jobdat").string();
    std::ofstream(target, std::ios::binary) << "old";

    ScriptedWrite write({2, 0});
    ReplacingFile file(target, write.Call());
    // The script takes "ne", then nothing, so Write fails. Commit has to refuse after that, or a
    // two-byte file would replace the old one.
    EXPECT_FALSE(file.Write("new content"));
    EXPECT_FALSE(file.Commit());

    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    std::vector<std::string> names;
    // The object is still in scope here, so its temporary file has to be gone before its
    // destructor runs.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"job.jobdat"});
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
} // namespace tervane::storage
