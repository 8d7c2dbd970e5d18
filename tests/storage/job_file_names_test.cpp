/*
 * Checks CheckJobName, which returns 0 for a usable job name and otherwise the number of the
 * message that refuses it. A table of cases runs each name against a folder holding the files it
 * lists, and two further tests cover forbidden characters and a missing folder. Both fixtures
 * inherit their temporary folder from DeviceFolder, so files from one test cannot influence
 * another.
 */
#include "storage/job_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tervane::storage {
namespace {

namespace fs = std::filesystem;

// An empty currentName means a new job; otherwise it is the name the edited job already has. An
// expected value of 0 means the name is accepted.
struct NameCase
{
    const char* intent;
    std::string name;
    std::string currentName;
    std::vector<std::string> files; // present in the device folder; "a/b" makes a sub-folder
    int32_t expected;
};

// A fresh device folder, removed afterwards.
class DeviceFolder
{
public:
    DeviceFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tervane-names-XXXXXX").string();
        // The pattern is rewritten in place with the name of the folder created.
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~DeviceFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // A copy would hold the same path, and whichever object was destroyed first would remove the
    // folder under the other.
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

protected:
    fs::path m_folder;
};

class JobFileNameTest : public ::testing::TestWithParam<NameCase>, protected DeviceFolder
{
protected:

    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        // Recursive, so a file left behind in a sub-folder would show up too.
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            names.push_back(fs::relative(entry.path(), m_folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(JobFileNameTest, GivesTheMessageThatRefusesTheName)
{
    for (const std::string& file : GetParam().files) {
        // For "sub/Job.jobdat" this makes "sub"; for a plain file name the parent is the device
        // folder itself, which already exists.
        fs::create_directories((m_folder / file).parent_path());
        std::ofstream(m_folder / file) << "[JobData]\r\n";
    }
    // Taken after the files are laid out, so anything the check creates and leaves behind, or
    // removes, shows as a difference.
    const std::vector<std::string> before = Listing();

    EXPECT_EQ(CheckJobName(m_folder.string(), GetParam().name, GetParam().currentName),
              GetParam().expected);
    EXPECT_EQ(Listing(), before) << "the check leaves the folder as it was";
}

// With Reports.jobdat present, "REPORTS" is refused for a new job but accepted when the current
// name is "Reports", since a job does not collide with itself. "sub/Job" is invalid although that
// file exists, so the character rule wins over the existence check. The 250-letter name reaches
// 257 bytes with ".jobdat", above the usual limit of 255 for a file name.
INSTANTIATE_TEST_SUITE_P(
    Names, JobFileNameTest,
    ::testing::Values(
        NameCase{"empty", "", "", {}, kMsgJobNameEmpty},
        NameCase{"empty while editing", "", "Reports", {"Reports.jobdat"}, kMsgJobNameEmpty},
        NameCase{"plain", "Reports", "", {}, 0},
        NameCase{"parentheses and blanks", "My Job (1)", "", {}, 0},
        NameCase{"japanese", "\xE5\x90\x8C\xE6\x9C\x9F", "", {}, 0},
        NameCase{"exists", "Reports", "", {"Reports.jobdat"}, kMsgJobNameExists},
        NameCase{"exists in other case", "REPORTS", "", {"Reports.jobdat"}, kMsgJobNameExists},
        NameCase{"only companions exist", "Reports", "", {"Reports.lastrecord", "Reports.errorlog"},
                 0},
        NameCase{"renamed onto another job", "Other", "Reports",
                 {"Reports.jobdat", "Other.jobdat"}, kMsgJobNameExists},
        NameCase{"case only rename is not new", "REPORTS", "Reports", {"Reports.jobdat"}, 0},
        NameCase{"unchanged name", "Reports", "Reports", {"Reports.jobdat"}, 0},
        NameCase{"full stop", "v1.2", "", {}, kMsgJobNameInvalid},
        NameCase{"comma", "a,b", "", {}, kMsgJobNameInvalid},
        NameCase{"square bracket", "[x]", "", {}, kMsgJobNameInvalid},
        NameCase{"slash reaching an existing file", "sub/Job", "", {"sub/Job.jobdat"},
                 kMsgJobNameInvalid},
        NameCase{"backslash", "a\\b", "", {}, kMsgJobNameInvalid},
        NameCase{"dot dot", "..", "", {}, kMsgJobNameInvalid},
        NameCase{"tab", "a\tb", "", {}, kMsgJobNameInvalid},
        NameCase{"line break", "a\nb", "", {}, kMsgJobNameInvalid},
        NameCase{"delete character", "a\x7F", "", {}, kMsgJobNameInvalid},
        NameCase{"too long for its companions", std::string(250, 'n'), "", {},
                 kMsgJobNameInvalid}),
    [](const auto& info) {
        std::string name = info.param.intent;
        // isalnum needs a non-negative value, hence the cast. "dot dot" becomes "dot_dot", as test
        // names allow no blanks.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

class JobFileNameFolderTest : public ::testing::Test, protected DeviceFolder
{
};

TEST_F(JobFileNameFolderTest, EachListedCharacterIsRefused)
{
    // The character sits between valid letters, so it alone can cause the refusal. The loop
    // continues after a failure, and the streamed character tells which one was let through.
    for (char c : std::string("*<>[]=+\"\\/,.:;")) {
        EXPECT_EQ(CheckJobName(m_folder.string(), std::string("Job") + c + "x"),
                  kMsgJobNameInvalid)
            << c;
    }
}

TEST_F(JobFileNameFolderTest, NameInAMissingFolderCannotBeCreated)
{
    // The name itself is valid; only the folder is at fault, yet the result is the same message as
    // for a bad name. The check must not create the folder.
    EXPECT_EQ(CheckJobName((m_folder / "missing").string(), "Job"), kMsgJobNameInvalid);
    EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

} // namespace
} // namespace tervane::storage
