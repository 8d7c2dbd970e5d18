/*
 * Checks how the simulator behaves while device connections come and go. Calls fail as long as
 * nothing is connected, handles die with the connection or the start they belong to, and starts
 * are counted so that they can nest. Other tests read the device's name through the registry
 * calls, covering sizes, short buffers and missing values. Two tests build their own store and
 * simulator, for a device without a name and for a home folder that does not exist yet at the
 * start.
 */
#include "simulator_fixture.h"

#include <cstring>

namespace tervane::devsim::testing {
namespace {

TEST_F(SimulatorTest, EveryCallFailsWhileDisconnected)
{
    // Placed directly on the host while the device is still connected, so the calls below fail for
    // want of a connection and not for want of the file.
    WriteHostFile(Host("a.txt"), "a");
    Disconnect();
    ce::CEOSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    EXPECT_FALSE(m_sim.CeGetVersionEx(&version));
    EXPECT_EQ(Attributes("\\a.txt"), ce::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Open("\\a.txt", ce::GENERIC_READ, ce::OPEN_EXISTING), ce::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindNames("\\*.*").empty());
    EXPECT_FALSE(m_sim.CeCreateDirectory(Wide("\\new").c_str()));
    EXPECT_FALSE(m_sim.CeDeleteFile(Wide("\\a.txt").c_str()));
    ce::HKEY key = 0;
    EXPECT_NE(m_sim.CeRegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, Wide("\\Ident").c_str(), &key, nullptr),
              ce::ERROR_SUCCESS);
    // The refused delete must not have touched the host's file.
    EXPECT_TRUE(HostExists(Host("a.txt")));

    Reconnect();
    EXPECT_TRUE(m_sim.CeGetVersionEx(&version)) << "no new start needed";
    EXPECT_EQ(version.dwPlatformId, 3u);
    EXPECT_EQ(version.dwOSVersionInfoSize, sizeof version);
}

TEST_F(SimulatorTest, HandlesDieWithTheirConnection)
{
    ASSERT_TRUE(WriteDevice("\\a.txt", "abc"));
    const ce::HANDLE file = Open("\\a.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    ce::CE_FIND_DATA data{};
    // A search handle is opened next to the file handle, since both kinds have to die with the
    // connection.
    const ce::HANDLE find = m_sim.CeFindFirstFile(Wide("\\*.*").c_str(), &data);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    ASSERT_NE(find, ce::INVALID_HANDLE_VALUE);

    Disconnect();
    char buffer[8];
    ce::DWORD read = 0;
    EXPECT_FALSE(m_sim.CeReadFile(file, buffer, sizeof buffer, &read));
    Reconnect();
    // Tried again because a handle could be dead while disconnected and come back to life once the
    // same device is connected.
    EXPECT_FALSE(m_sim.CeReadFile(file, buffer, sizeof buffer, &read)) << "dead after reconnect";
    EXPECT_EQ(m_sim.CeGetFileSize(file, nullptr), 0xFFFFFFFFu);
    EXPECT_FALSE(m_sim.CeFindNextFile(find, &data));
    // Closing a dead handle fails too, as for a handle that was never opened.
    EXPECT_FALSE(m_sim.CeCloseHandle(file));
    EXPECT_FALSE(m_sim.CeFindClose(find));

    const ce::HANDLE again = Open("\\a.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    ASSERT_NE(again, ce::INVALID_HANDLE_VALUE);
    // With a reused value, code still holding the old handle would silently act on the newly
    // opened file.
    EXPECT_NE(again, file) << "handle values are not reused";
    EXPECT_EQ(ReadDevice(again), "abc");
    EXPECT_TRUE(m_sim.CeCloseHandle(again));
}

TEST_F(SimulatorTest, AQuickDisconnectAndReconnectIsStillNoticed)
{
    const ce::HANDLE file = Open("\\b.txt", ce::GENERIC_WRITE, ce::CREATE_ALWAYS);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // After each round the same device is connected again, so looking only at whether and which
    // device is connected would miss the change. The handle has to be tied to the one connection
    // it was opened on.
    for (int i = 0; i < 3; ++i) { // no call of the simulator in between
        Disconnect();
        Reconnect();
    }
    ce::DWORD written = 0;
    EXPECT_FALSE(m_sim.CeWriteFile(file, "x", 1, &written));
}

TEST_F(SimulatorTest, ARestartClosesHandlesAndWorksAgain)
{
    const ce::HANDLE file = Open("\\c.txt", ce::GENERIC_WRITE, ce::CREATE_ALWAYS);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // Undoes the fixture's only start, so the next call fails although the device is still
    // connected.
    EXPECT_EQ(m_sim.CeRapiUninit(), 0);
    EXPECT_EQ(Attributes("\\"), ce::INVALID_FILE_ATTRIBUTES) << "not started";

    ce::RAPIINIT init{};
    init.cbSize = sizeof init;
    SimulatorSettings settings;
    settings.Home = m_store.Home();
    EXPECT_EQ(m_sim.CeRapiInitEx(settings, &init), 0);
    EXPECT_EQ(init.hrRapiInit, 0);
    ce::DWORD written = 0;
    // The connection has not changed since the file was opened; here it is the end of the earlier
    // start that closed the handle.
    EXPECT_FALSE(m_sim.CeWriteFile(file, "x", 1, &written));
    EXPECT_TRUE(WriteDevice("\\c.txt", "again"));

    // A structure size that does not match and a null pointer both have to give a negative result.
    ce::RAPIINIT wrongSize{};
    wrongSize.cbSize = 8;
    EXPECT_LT(m_sim.CeRapiInitEx(settings, &wrongSize), 0);
    EXPECT_LT(m_sim.CeRapiInitEx(settings, nullptr), 0);
}

TEST_F(SimulatorTest, StartsNest)
{
    SimulatorSettings settings;
    settings.Home = m_store.Home();
    settings.ResetFaults = false;
    // The second start on top of the fixture's. One uninit takes the count from two back to one,
    // so calls keep working.
    ASSERT_EQ(m_sim.CeRapiInit(settings), 0);
    ASSERT_EQ(m_sim.CeRapiUninit(), 0);
    EXPECT_EQ(Attributes("\\"), ce::FILE_ATTRIBUTE_DIRECTORY) << "one start is left";
}

TEST_F(SimulatorTest, IdentNameIsATerminatedUtf16String)
{
    ce::HKEY key = 0;
    ce::DWORD disposition = 0;
    ASSERT_EQ(m_sim.CeRegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, Wide("\\Ident").c_str(), &key,
                                     &disposition),
              ce::ERROR_SUCCESS);
    EXPECT_EQ(disposition, 2u) << "opened, not created";

    ce::BYTE data[522];
    ce::DWORD bytes = sizeof data;
    ce::DWORD type = 0;
    ASSERT_EQ(m_sim.CeRegQueryValueEx(key, Wide("Name").c_str(), &type, data, &bytes),
              ce::ERROR_SUCCESS);
    EXPECT_EQ(type, ce::REG_SZ);
    // Sizes are in bytes: ten units of two bytes each.
    EXPECT_EQ(bytes, 20u) << "9 characters and the terminator";
    std::u16string text(reinterpret_cast<const char16_t*>(data), bytes / 2);
    // The length of 10 is given explicitly, because a string built from the bare literal would
    // stop before the zero and leave the terminator uncompared.
    EXPECT_EQ(text, std::u16string(u"Pocket PC\0", 10));

    // Half of the 20 bytes needed. The call has to refuse and report the full size, so that the
    // caller can retry with a larger buffer. The capitals show that value names ignore case.
    bytes = 10;
    EXPECT_EQ(m_sim.CeRegQueryValueEx(key, Wide("NAME").c_str(), &type, data, &bytes),
              ce::ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 20u);
    // Without a data pointer the size passed in does not matter: even zero gives success and the
    // size needed.
    bytes = 0;
    EXPECT_EQ(m_sim.CeRegQueryValueEx(key, Wide("Name").c_str(), nullptr, nullptr, &bytes),
              ce::ERROR_SUCCESS)
        << "a size query";
    EXPECT_EQ(bytes, 20u);
    EXPECT_EQ(m_sim.CeRegQueryValueEx(key, Wide("Other").c_str(), &type, data, &bytes),
              ce::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(m_sim.CeRegCloseKey(key), ce::ERROR_SUCCESS);
    // The first close used up the key, so a second one is an error.
    EXPECT_NE(m_sim.CeRegCloseKey(key), ce::ERROR_SUCCESS);
}

TEST_F(SimulatorTest, OtherRegistryKeysExistOnlyWhenCreated)
{
    ce::HKEY key = 0;
    EXPECT_EQ(m_sim.CeRegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, Wide("\\Other").c_str(), &key),
              ce::ERROR_FILE_NOT_FOUND);
    ce::DWORD disposition = 0;
    // The same key name under another root is a separate key: it is newly made, where the one
    // under the local machine was merely opened, and it holds no name.
    ASSERT_EQ(m_sim.CeRegCreateKeyEx(ce::HKEY_CURRENT_USER, Wide("\\Ident").c_str(), &key,
                                     &disposition),
              ce::ERROR_SUCCESS);
    EXPECT_EQ(disposition, 1u);
    ce::DWORD bytes = 0;
    EXPECT_EQ(m_sim.CeRegQueryValueEx(key, Wide("Name").c_str(), nullptr, nullptr, &bytes),
              ce::ERROR_FILE_NOT_FOUND)
        << "the identity lives under the local machine only";
    m_sim.CeRegCloseKey(key);
}

// The configuration leaves IdentName unset. The key can still be opened, but its value has to be
// reported as missing, not as an empty string.
TEST(DeviceWithoutNameTest, TheNameValueIsMissing)
{
    TempFolder temp;
    DeviceStore store(temp.Path() + "/home");
    DeviceConfig config;
    config.Name = "anonymous";
    config.Root = temp.Path();
    ASSERT_EQ(store.Create(config), StoreResult::Ok);
    ConnectionState state;
    ASSERT_EQ(store.Connect("anonymous", state), StoreResult::Ok);
    DeviceSimulator sim;
    SimulatorSettings settings;
    settings.Home = store.Home();
    sim.CeRapiInit(settings);
    ce::HKEY key = 0;
    // Written without the leading backslash that the other tests use; both forms reach the same
    // key.
    ASSERT_EQ(sim.CeRegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, Wide("Ident").c_str(), &key, nullptr),
              ce::ERROR_SUCCESS);
    ce::BYTE data[522];
    ce::DWORD bytes = sizeof data;
    EXPECT_EQ(sim.CeRegQueryValueEx(key, Wide("Name").c_str(), nullptr, data, &bytes),
              ce::ERROR_FILE_NOT_FOUND);
    sim.CeRapiUninit();
}

} // namespace
} // namespace tervane::devsim::testing

namespace tervane::devsim::testing {
namespace {

// The simulator starts while its home folder is still missing. The start has to succeed all the
// same, and the simulator has to discover a folder and a connection that come into being later.
TEST(FreshHomeTest, AStartBeforeAnyDeviceExistsSeesTheFirstConnect)
{
    TempFolder temp;
    DeviceSimulator sim;
    SimulatorSettings settings;
    settings.Home = temp.Path() + "/home-made-later";
    ASSERT_EQ(sim.CeRapiInit(settings), 0);
    ce::CEOSVERSIONINFO version{};
    EXPECT_FALSE(sim.CeGetVersionEx(&version));

    // Uses the path the simulator was started with, so the two meet in the same folder.
    DeviceStore store(settings.Home);
    DeviceConfig config;
    config.Name = "late";
    config.Root = temp.Path();
    ASSERT_EQ(store.Create(config), StoreResult::Ok);
    ConnectionState state;
    ASSERT_EQ(store.Connect("late", state), StoreResult::Ok);
    // Succeeds under the same start as the failed call above, with no restart in between.
    EXPECT_TRUE(sim.CeGetVersionEx(&version));
    sim.CeRapiUninit();
}

} // namespace
} // namespace tervane::devsim::testing
