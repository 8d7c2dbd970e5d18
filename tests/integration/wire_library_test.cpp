// The wire library loaded the way the program loads it, against the manager and the device on
// loopback: no device means an at once failing connection test, handles die with their
// connection, and a reply beyond its bounds gives the session up instead of passing for data.
#include "device/ce_api.h"
#include "run_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tervane::integration {
namespace {

class WireLibraryTest : public RunFixture
{
protected:
    bool OverWire() const override { return true; }

    void SetUp() override
    {
        RunFixture::SetUp();
        ::setenv("TERVANE_LINK_DIR", m_env.at("TERVANE_LINK_DIR").c_str(), 1);
        ::setenv("TERVANE_RAPI_TIMEOUT_MS", "2000", 1);
        m_library = ::dlopen((m_bin + "/libtervane-rapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        Bind(m_init, "CeRapiInitEx");
        Bind(m_uninit, "CeRapiUninit");
        Bind(m_version, "CeGetVersionEx");
        Bind(m_create, "CeCreateFile");
        Bind(m_read, "CeReadFile");
        Bind(m_close, "CeCloseHandle");
        Bind(m_findAll, "CeFindAllFiles");
        Bind(m_free, "CeRapiFreeBuffer");
        Bind(m_generation, ce::kConnectionGenerationName);
        ce::RAPIINIT init{12, 0, 0};
        ASSERT_GE(m_init(&init), 0);
    }

    void TearDown() override
    {
        if (m_uninit)
            m_uninit();
        if (m_library)
            ::dlclose(m_library);
        ::unsetenv("TERVANE_LINK_DIR");
        ::unsetenv("TERVANE_RAPI_TIMEOUT_MS");
        RunFixture::TearDown();
    }

    template <class F> void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(::dlsym(m_library, name));
        ASSERT_NE(function, nullptr) << name;
    }

    bool Connected()
    {
        ce::CEOSVERSIONINFO info{};
        info.dwOSVersionInfoSize = sizeof info;
        return m_version(&info) != 0;
    }

    void* m_library = nullptr;
    ce::PFN_CeRapiInitEx m_init = nullptr;
    ce::PFN_CeRapiUninit m_uninit = nullptr;
    ce::PFN_CeGetVersionEx m_version = nullptr;
    ce::PFN_CeCreateFile m_create = nullptr;
    ce::PFN_CeReadFile m_read = nullptr;
    ce::PFN_CeCloseHandle m_close = nullptr;
    ce::PFN_CeFindAllFiles m_findAll = nullptr;
    ce::PFN_CeRapiFreeBuffer m_free = nullptr;
    ce::PFN_TervaneConnectionGeneration m_generation = nullptr;
};

TEST_F(WireLibraryTest, ConnectionTestFollowsThePlug)
{
    EXPECT_TRUE(Connected());
    ASSERT_EQ(Devsim({"disconnect"}).ExitCode, 0);
    EXPECT_FALSE(Connected());
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    EXPECT_TRUE(Connected());
}

TEST_F(WireLibraryTest, GenerationChangesAtEveryConnect)
{
    uint64_t first = 0;
    ASSERT_TRUE(Connected());
    ASSERT_NE(m_generation(&first), 0);
    uint64_t same = 0;
    ASSERT_NE(m_generation(&same), 0);
    EXPECT_EQ(same, first);
    ASSERT_EQ(Devsim({"disconnect"}).ExitCode, 0);
    EXPECT_FALSE(Connected());
    EXPECT_EQ(m_generation(&same), 0);
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    ASSERT_TRUE(Connected());
    uint64_t next = 0;
    ASSERT_NE(m_generation(&next), 0);
    EXPECT_NE(next, first);
}

TEST_F(WireLibraryTest, HandlesDieWithTheirConnection)
{
    Write(Dev("docs", "a.txt"), "alpha");
    const ce::HANDLE file =
        m_create(u"\\docs\\a.txt", ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                 ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    ASSERT_EQ(Devsim({"disconnect"}).ExitCode, 0);
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);

    char buffer[16] = {};
    ce::DWORD read = 0;
    EXPECT_EQ(m_read(file, buffer, sizeof buffer, &read, nullptr), 0);
    EXPECT_EQ(m_close(file), 0);

    const ce::HANDLE again =
        m_create(u"\\docs\\a.txt", ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                 ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(again, ce::INVALID_HANDLE_VALUE);
    EXPECT_NE(m_read(again, buffer, sizeof buffer, &read, nullptr), 0);
    EXPECT_EQ(std::string(buffer, read), "alpha");
    EXPECT_NE(m_close(again), 0);
}

TEST_F(WireLibraryTest, ReadsLargerThanAPieceArriveWhole)
{
    const std::string content(300 * 1024 + 7, 'z');
    Write(Dev("docs", "big.bin"), content);
    const ce::HANDLE file =
        m_create(u"\\docs\\big.bin", ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                 ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    std::string buffer(content.size() + 100, '\0');
    ce::DWORD read = 0;
    ASSERT_NE(m_read(file, buffer.data(), static_cast<ce::DWORD>(buffer.size()), &read, nullptr),
              0);
    buffer.resize(read);
    EXPECT_EQ(buffer, content);
    m_close(file);
}

TEST_F(WireLibraryTest, FindAllNameOver260UnitsGivesTheSessionUp)
{
    Write(Dev("docs", "a.txt"), "alpha");
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({"--fault", "long-name"}, true, error)) << error;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    EXPECT_EQ(m_findAll(u"\\docs\\*.*", ce::FAF_NAME | ce::FAF_ATTRIBUTES, &count, &found), 0);
    EXPECT_EQ(found, nullptr);
    // The stream can no longer be trusted: the device counts as gone until a restart.
    EXPECT_FALSE(Connected());
    m_uninit();
    ce::RAPIINIT init{12, 0, 0};
    ASSERT_GE(m_init(&init), 0);
    EXPECT_TRUE(Connected());
}

TEST(WireLibraryWithoutManagerTest, StartsAtOnceAndFindsNoDevice)
{
    char folder[] = "/tmp/tervane-nolink-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("TERVANE_LINK_DIR", folder, 1);
    const char* bin = std::getenv("TERVANE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    void* library = ::dlopen((std::string(bin) + "/libtervane-rapi.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto init = reinterpret_cast<ce::PFN_CeRapiInitEx>(::dlsym(library, "CeRapiInitEx"));
    auto version = reinterpret_cast<ce::PFN_CeGetVersionEx>(::dlsym(library, "CeGetVersionEx"));
    auto uninit = reinterpret_cast<ce::PFN_CeRapiUninit>(::dlsym(library, "CeRapiUninit"));
    ce::RAPIINIT record{12, 0, 0};
    EXPECT_GE(init(&record), 0);
    ce::CEOSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_EQ(version(&info), 0);
    uninit();
    ::dlclose(library);
    ::unsetenv("TERVANE_LINK_DIR");
    ::rmdir(folder);
}

} // namespace
} // namespace tervane::integration
