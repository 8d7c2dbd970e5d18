/*
 * Checks how the data folder is chosen from environment variables and created on the way. Each
 * test fills a map that Lookup() presents as the environment, so the real one is neither read nor
 * changed. Expected paths are built under the same temporary folder as the values, and the
 * returned string is compared exactly, including its closing separator.
 */
#include "common/text_utils.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace tervane::common {
namespace {

namespace fs = std::filesystem;

class DataPathTest : public testing::Test
{
protected:
    // An absent name gives nullptr and an empty value gives "", so the code under test can meet
    // both cases. The pointer refers to the string in the map and is valid while that entry is
    // unchanged.
    EnvLookup Lookup()
    {
        return [this](const char* name) -> const char* {
            const auto it = m_environment.find(name);
            return it == m_environment.end() ? nullptr : it->second.c_str();
        };
    }
    std::string Under(const std::string& relative) const
    {
        return (m_temp.Path() / relative).string();
    }

    test::TempFolder m_temp;
    std::map<std::string, std::string> m_environment;
};

struct DataPathRow
{
    const char* name;
    std::map<std::string, std::string> environment; // values relative to a temp folder
    std::string expected;                           // relative to the same temp folder
};

void PrintTo(const DataPathRow& row, std::ostream* out)
{
    *out << row.name;
}

const DataPathRow kDataPathRows[] = {
    {"ForcedFolderWinsAndIsCreatedWithParents",
     {{"TERVANE_DATA_DIR", "forced/a/b"}, {"XDG_DATA_HOME", "xdg"}, {"HOME", "home"}},
     "forced/a/b/"},
    {"ForcedFolderWithSeparatorKeepsOne", {{"TERVANE_DATA_DIR", "forced/"}}, "forced/"},
    {"XdgDataHomeWhenNotForced", {{"TERVANE_DATA_DIR", ""}, {"XDG_DATA_HOME", "xdg"}, {"HOME", "home"}},
     "xdg/Tervane/"},
    {"HomeWhenNoXdgDataHome", {{"XDG_DATA_HOME", ""}, {"HOME", "home"}}, "home/.local/share/Tervane/"},
};

class DataPathRows : public DataPathTest, public testing::WithParamInterface<DataPathRow>
{};

TEST_P(DataPathRows, ChoosesAndCreatesTheFolder)
{
    // An empty value has to stay empty; passed through Under() it would become the temporary
    // folder itself and count as set.
    for (const auto& [name, value] : GetParam().environment)
        m_environment[name] = value.empty() ? value : Under(value);

    const std::string path = GetDataPath(Lookup());

    EXPECT_EQ(path, Under(GetParam().expected));
    EXPECT_TRUE(fs::is_directory(path));
}

INSTANTIATE_TEST_SUITE_P(Rows, DataPathRows, testing::ValuesIn(kDataPathRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataPathTest, RelativeXdgDataHomeIsIgnored)
{
    // The relative value is passed on as it is, without Under(), and the choice has to fall
    // through to HOME.
    m_environment["XDG_DATA_HOME"] = "relative/xdg";
    m_environment["HOME"] = Under("home");
    EXPECT_EQ(GetDataPath(Lookup()), Under("home/.local/share/Tervane/"));
}

TEST_F(DataPathTest, SettingsFileIsInTheDataFolder)
{
    m_environment["TERVANE_DATA_DIR"] = Under("data");
    EXPECT_EQ(GetProgramIniName(Lookup()), Under("data/tervane.ini"));
}

TEST_F(DataPathTest, FolderThatCannotBeCreatedIsStillReturned)
{
    // A file stands where a parent folder would have to be.
    { std::ofstream(Under("file")) << "x"; }
    // Creating the folder fails because its parent is a file, yet the path still comes back in its
    // usual form with the separator. Callers therefore cannot take the result as proof that the
    // folder exists.
    m_environment["TERVANE_DATA_DIR"] = Under("file/data");
    EXPECT_EQ(GetDataPath(Lookup()), Under("file/data/"));
    EXPECT_FALSE(fs::exists(Under("file/data")));
}

} // namespace
} // namespace tervane::common
