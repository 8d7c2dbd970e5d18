/*
 * Tests the device store directly on a temporary folder: creating devices, connecting one at a
 * time, disconnecting, removing and reading the saved state back. A test builds a DeviceConfig,
 * hands it to Create and from then on refers to the device by its name. Outcomes come back mostly
 * as StoreResult values, while Connect and Disconnect also fill a ConnectionState, whose
 * generation number tells one connection from a later one.
 */
#include "devsim/device_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tervane::devsim::testing {
namespace {

class DeviceStoreTest : public ::testing::Test
{
protected:
    // A configuration that Create accepts as it is, because the temporary folder serves as the
    // root and already exists. Devices may share a root, as two of them do below.
    DeviceConfig Config(const std::string& name)
    {
        DeviceConfig config;
        config.Name = name;
        config.Root = m_temp.Path();
        config.IdentName = name;
        return config;
    }

    // Declared before the store, whose folder path is built from it.
    TempFolder m_temp;
    DeviceStore m_store{m_temp.Path() + "/home"};
};

TEST_F(DeviceStoreTest, CreateChecksItsInput)
{
    struct Row
    {
        const char* intent;
        std::string name;
        std::string root;
        std::vector<std::string> cards;
        StoreResult expected;
    };
    // The order matters for the first two rows: the second is refused only because the first has
    // created the device.
    const Row rows[] = {
        {"a good device", "pda", m_temp.Path(), {"SD Card"}, StoreResult::Ok},
        {"the same name again", "pda", m_temp.Path(), {}, StoreResult::Exists},
        {"a root that is missing", "other", m_temp.Path() + "/none", {}, StoreResult::RootMissing},
        {"a slash in the name", "a/b", m_temp.Path(), {}, StoreResult::InvalidName},
        {"a dot-dot name", "..", m_temp.Path(), {}, StoreResult::InvalidName},
        {"a card outside the root", "c", m_temp.Path(), {"../x"}, StoreResult::InvalidName},
    };
    for (const Row& row : rows) {
        DeviceConfig config = Config(row.name);
        config.Root = row.root;
        config.StorageCards = row.cards;
        EXPECT_EQ(m_store.Create(config), row.expected) << row.intent;
    }
    struct stat info;
    EXPECT_EQ(::stat((m_temp.Path() + "/SD Card").c_str(), &info), 0) << "the card folder is made";
    DeviceConfig found;
    ASSERT_EQ(m_store.Find("pda", found), StoreResult::Ok);
    // The second row used the same name without any cards, so finding the card here also shows
    // that the refused Create did not overwrite the stored device.
    EXPECT_EQ(found.StorageCards, std::vector<std::string>{"SD Card"});
    EXPECT_EQ(m_store.List().size(), 1u);
}

TEST_F(DeviceStoreTest, OneDeviceIsConnectedAtATime)
{
    ASSERT_EQ(m_store.Create(Config("one")), StoreResult::Ok);
    ASSERT_EQ(m_store.Create(Config("two")), StoreResult::Ok);
    ConnectionState state;
    EXPECT_EQ(m_store.Connect("none", state), StoreResult::NotFound);
    ASSERT_EQ(m_store.Connect("one", state), StoreResult::Ok);
    // Kept to compare with the later connection and to stand for an outdated one.
    const uint64_t first = state.Generation;
    EXPECT_EQ(m_store.Connect("one", state), StoreResult::AlreadyConnected);
    EXPECT_EQ(m_store.Connect("two", state), StoreResult::OtherConnected);
    // After the refusal the state names the device that is connected, not the one that was asked
    // for.
    EXPECT_EQ(state.Device.Name, "one");
    EXPECT_EQ(m_store.Remove("one"), StoreResult::IsConnected);

    ConnectionState before;
    ASSERT_EQ(m_store.Disconnect(before), StoreResult::Ok);
    EXPECT_EQ(before.Device.Name, "one");
    EXPECT_EQ(m_store.Disconnect(before), StoreResult::NotConnected);
    ASSERT_EQ(m_store.Connect("two", state), StoreResult::Ok);
    // The disconnect adds one and the connect to the second device adds another. The refused calls
    // in between add nothing, or the difference would be larger than two.
    EXPECT_EQ(state.Generation, first + 2) << "every change is a new connection";

    EXPECT_FALSE(m_store.DisconnectGeneration(first)) << "an old connection cannot pull the plug";
    EXPECT_TRUE(m_store.DisconnectGeneration(state.Generation));
    EXPECT_EQ(m_store.Remove("one"), StoreResult::Ok);
    EXPECT_EQ(m_store.Remove("one"), StoreResult::NotFound);
}

TEST_F(DeviceStoreTest, NamesWithAnyTextSurviveTheStateFile)
{
    DeviceConfig config = Config("odd");
    // A line break, a backslash and an equals sign could each be mistaken for structure in a text
    // file; the name has to come back from the saved state unchanged.
    config.IdentName = "line\nbreak \\ back=slash";
    ASSERT_EQ(m_store.Create(config), StoreResult::Ok);
    ConnectionState state;
    ASSERT_EQ(m_store.Connect("odd", state), StoreResult::Ok);
    // A fresh object, so that nothing Connect filled in can make the checks pass.
    ConnectionState read;
    ASSERT_TRUE(m_store.ReadState(read));
    EXPECT_TRUE(read.Connected);
    EXPECT_EQ(read.Device.IdentName, config.IdentName);
}

TEST_F(DeviceStoreTest, MissingRootAtConnectTime)
{
    // The folder has to exist while the device is created, since Create would refuse it otherwise.
    // It is removed afterwards, so Connect has to look for the root again instead of relying on
    // the earlier check.
    const std::string root = m_temp.Path() + "/gone";
    ::mkdir(root.c_str(), 0755);
    DeviceConfig config = Config("pda");
    config.Root = root;
    ASSERT_EQ(m_store.Create(config), StoreResult::Ok);
    ::rmdir(root.c_str());
    ConnectionState state;
    EXPECT_EQ(m_store.Connect("pda", state), StoreResult::RootMissing);
}

} // namespace
} // namespace tervane::devsim::testing
