// Replacing a device file when one step of the replacement fails: the old file is never lost and
// nothing of the copy's own stays behind. Cases the fault matrix found, kept here on their own.
#include "fault_rig.h"
#include "tree_snapshot.h"

#include "engine/run_context.h"
#include "engine/transfer.h"
#include "system/recycle_bin.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tervane::faults {
namespace {

class DeviceReplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FaultRig::Available())
            GTEST_SKIP() << "the simulated device is not built";
        m_rig = std::make_unique<FaultRig>();
        ASSERT_TRUE(m_rig->Ready());
        WriteBytes(m_rig->Temp() + "/pc/new.txt", "the new version");
        WriteBytes(m_rig->DeviceHost() + "/Sync/file.txt", "the old version");
        std::filesystem::create_directories(m_rig->DeviceHost() + "/Recycle");
    }

    bool Copy(bool ceRecycle)
    {
        system::FolderRecycleBin trash(m_rig->TrashFolder());
        engine::RunContext context(m_rig->Api(), m_sleeper, trash);
        const bool copied = engine::CopyToCE(m_rig->Temp() + "/pc/new.txt", "\\Sync\\file.txt",
                                             ceRecycle, "\\Recycle\\", context);
        m_lastError = context.LastError;
        return copied;
    }

    // The device folder and recycle folder without times: name -> content.
    std::map<std::string, std::string> DeviceFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& [path, item] : ReadTree(m_rig->DeviceHost())) {
            if (item.Kind == TreeItem::Type::File)
                files[path] = item.Content;
        }
        return files;
    }

    std::unique_ptr<FaultRig> m_rig;
    HookedSleeper m_sleeper;
    int32_t m_lastError = 0;
};

TEST_F(DeviceReplaceTest, NewFileNotMovedInPlaceBringsTheRecycledOldFileBack)
{
    // The first move sends the old file to the recycle folder, the second would put the new one
    // in its place.
    m_rig->InjectDeviceFault("TERVANE_DEVSIM_FAIL_MOVE", "2");

    EXPECT_FALSE(Copy(true));

    EXPECT_EQ(m_lastError, engine::trWriteCE);
    const std::map<std::string, std::string> expected{{"Sync/file.txt", "the old version"}};
    EXPECT_EQ(DeviceFiles(), expected);
}

TEST_F(DeviceReplaceTest, SetAsideOldFileThatResistsItsFirstDeletionIsStillRemoved)
{
    // The first delete clears a stale set-aside file, the second removes the one just made.
    m_rig->InjectDeviceFault("TERVANE_DEVSIM_FAIL_DELETE", "2");

    EXPECT_TRUE(Copy(false));

    const std::map<std::string, std::string> expected{{"Sync/file.txt", "the new version"}};
    EXPECT_EQ(DeviceFiles(), expected);
}

TEST_F(DeviceReplaceTest, ReplacingThroughTheRecycleFolderKeepsTheOldFileThere)
{
    EXPECT_TRUE(Copy(true));

    const std::map<std::string, std::string> expected{{"Recycle/file.txt", "the old version"},
                                                      {"Sync/file.txt", "the new version"}};
    EXPECT_EQ(DeviceFiles(), expected);
}

} // namespace
} // namespace tervane::faults
