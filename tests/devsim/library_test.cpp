// The built library through its C entry points, loaded as the program loads it.
#include "device/ce_api.h"
#include "devsim/device_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace tervane::devsim::testing {
namespace {

namespace fs = std::filesystem;

// Prepares a connected device on disk before any test loads the library. The store in the test and
// the library share nothing but the home folder, which the library learns from the environment, so
// a change made through one has to reach the other by way of the files.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (BinDir().empty())
            GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
        m_root = m_temp.Path() + "/root";
        fs::create_directories(m_root + "/My Documents");
        DeviceConfig config;
        config.Name = "pda";
        config.Root = m_root;
        config.IdentName = "Handheld";
        ASSERT_EQ(m_store.Create(config), StoreResult::Ok);
        ConnectionState state;
        ASSERT_EQ(m_store.Connect("pda", state), StoreResult::Ok);
    }
    void TearDown() override
    {
        // The handle is still null when the test was skipped or the library did not load.
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }

    // Loads the library from path (the built one unless told otherwise).
    void Load(const std::string& path = std::string())
    {
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not
        // in the middle of a test. RTLD_LOCAL keeps its symbols out of the global scope; the tests
        // reach them through dlsym.
        m_handle = ::dlopen((path.empty() ? BinDir() + "/libtervane-devsim.so" : path).c_str(),
                            RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << ::dlerror();
    }
    // Needs a successful Load first. Nothing checks that Fn matches the function behind the name,
    // so a wrong pair would call it with the wrong signature.
    template <class Fn>
    Fn Get(const char* name)
    {
        return reinterpret_cast<Fn>(::dlsym(m_handle, name));
    }
    void Start()
    {
        ce::RAPIINIT init{};
        // The size has to be filled in before the call, because a start with a wrong size is
        // refused.
        init.cbSize = sizeof init;
        ASSERT_GE(Get<ce::PFN_CeRapiInitEx>("CeRapiInitEx")(&init), 0);
    }
    // Creates the file and writes the content in single bytes. A failed byte does not end the
    // loop: the rest is still written and the result is false, so a test can see exactly which
    // write failed.
    bool Write(const std::string& path, const std::string& content)
    {
        const ce::HANDLE file = Get<ce::PFN_CeCreateFile>("CeCreateFile")(
            Wide(path).c_str(), ce::GENERIC_WRITE, ce::FILE_SHARE_READ, nullptr, ce::CREATE_ALWAYS,
            ce::FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == ce::INVALID_HANDLE_VALUE)
            return false;
        bool ok = true;
        for (char c : content) { // one call per byte, to count writes
            ce::DWORD written = 0;
            if (!Get<ce::PFN_CeWriteFile>("CeWriteFile")(file, &c, 1, &written, nullptr))
                ok = false;
        }
        Get<ce::PFN_CeCloseHandle>("CeCloseHandle")(file);
        return ok;
    }

    TempFolder m_temp;
    DeviceStore m_store{m_temp.Path() + "/home"};
    // Names the same folder as the store above. As a member it is set before SetUp and the test
    // body run, and so before any Load.
    ScopedEnv m_home{"TERVANE_DEVSIM_HOME", (m_temp.Path() + "/home").c_str()};
    std::string m_root;
    void* m_handle = nullptr;
};

TEST_F(LibraryTest, ExportsEveryEntryPoint)
{
    Load();
    for (const char* name : ce::kEntryPointNames)
        EXPECT_NE(::dlsym(m_handle, name), nullptr) << name;
    EXPECT_NE(::dlsym(m_handle, ce::kDevicePathToHostName), nullptr);
}

TEST_F(LibraryTest, TheProgramsCallsWork)
{
    Load();
    Start();
    ce::CEOSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    EXPECT_TRUE(Get<ce::PFN_CeGetVersionEx>("CeGetVersionEx")(&version));

    // The folder is spelled in lower case here but not on the host. Reading the file through the
    // host's spelling proves that the existing folder was used and no second one made.
    ASSERT_TRUE(Write("\\my documents\\Note.txt", "note"));
    EXPECT_EQ(ReadHostFile(m_root + "/My Documents/Note.txt"), "note");

    ce::CE_FIND_DATA data{};
    const ce::HANDLE find =
        Get<ce::PFN_CeFindFirstFile>("CeFindFirstFile")(Wide("\\My Documents\\*.*").c_str(), &data);
    ASSERT_NE(find, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Narrow(data.cFileName), "Note.txt");
    // The folder holds only the note just written, so the search ends after one result.
    EXPECT_FALSE(Get<ce::PFN_CeFindNextFile>("CeFindNextFile")(find, &data));
    EXPECT_TRUE(Get<ce::PFN_CeFindClose>("CeFindClose")(find));

    ce::HKEY key = 0;
    ASSERT_EQ(Get<ce::PFN_CeRegCreateKeyEx>("CeRegCreateKeyEx")(
                  ce::HKEY_LOCAL_MACHINE, Wide("\\Ident").c_str(), 0, nullptr, 0, ce::KEY_READ,
                  nullptr, &key, nullptr),
              ce::ERROR_SUCCESS);
    char16_t name[261] = {};
    // The size is in bytes: 261 units of two bytes each.
    ce::DWORD bytes = 522;
    ASSERT_EQ(Get<ce::PFN_CeRegQueryValueEx>("CeRegQueryValueEx")(
                  key, u"Name", nullptr, nullptr, reinterpret_cast<ce::BYTE*>(name), &bytes),
              ce::ERROR_SUCCESS);
    EXPECT_EQ(Narrow(name), "Handheld");
    EXPECT_EQ(Get<ce::PFN_CeRegCloseKey>("CeRegCloseKey")(key), ce::ERROR_SUCCESS);

    char host[4096];
    ASSERT_TRUE(Get<ce::PFN_TervaneDevicePathToHost>(ce::kDevicePathToHostName)(
        Wide("\\MY DOCUMENTS").c_str(), host, sizeof host));
    // canonical resolves links in the temporary folder's path, and the result has to match that
    // form along with the real spelling of the folder.
    EXPECT_EQ(fs::path(host), fs::canonical(m_root + "/My Documents"));

    EXPECT_FALSE(Get<ce::PFN_CeCopyFile>("CeCopyFile")(u"\\a", u"\\b", 0)) << "never used";
    EXPECT_EQ(Get<ce::PFN_CeGetTempPath>("CeGetTempPath")(0, nullptr), 0u);

    // Disconnects through the store, behind the library's back; its next call has to notice.
    ConnectionState before;
    ASSERT_EQ(m_store.Disconnect(before), StoreResult::Ok);
    EXPECT_FALSE(Get<ce::PFN_CeGetVersionEx>("CeGetVersionEx")(&version));
    Get<ce::PFN_CeRapiUninit>("CeRapiUninit")();
}

TEST_F(LibraryTest, FaultsComeFromTheEnvironmentAtLoad)
{
    // A copy of the library loads as a separate instance that reads the environment afresh.
    const std::string copy = m_temp.Path() + "/libcopy.so";
    fs::copy_file(BinDir() + "/libtervane-devsim.so", copy);
    // Set before Load, because the library reads it while loading. The value picks the third write
    // as the one to fail.
    ScopedEnv fault("TERVANE_DEVSIM_FAIL_WRITE", "3");
    Load(copy);
    Start();
    EXPECT_FALSE(Write("\\a.txt", "abcd"));
    // The four bytes are four writes: a and b succeed, c is the third and fails, and d succeeds
    // again.
    EXPECT_EQ(ReadHostFile(m_root + "/a.txt"), "abd");
    Get<ce::PFN_CeRapiUninit>("CeRapiUninit")();
    Start(); // a restart keeps counting: the third write is behind us
    // These are writes five to eight. Had the restart begun counting anew, the c of this file
    // would have failed.
    EXPECT_TRUE(Write("\\b.txt", "abcd"));
    Get<ce::PFN_CeRapiUninit>("CeRapiUninit")();
}

} // namespace
} // namespace tervane::devsim::testing
