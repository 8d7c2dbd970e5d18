// The wire library loaded the way the program loads it, against the manager and the device on
// loopback: no device means an at once failing connection test, handles die with their
// connection, and a reply beyond its bounds gives the session up instead of passing for data.
#include "device/ce_api.h"
#include "run_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tervane::integration {
namespace {

// Loads the library with dlopen and calls it through looked-up pointers, so the tests go through
// the same exported names as a program that opens it at run time. The library runs inside the test
// process while the manager and the device are children. The parameterised fixtures below build on
// this one and restart the device in the version they need.
class WireLibraryTest : public RunFixture
{
protected:
    // The tests below use m_wire without a null check, so this fixture asks for the wire
    // configuration itself.
    bool OverWire() const override { return true; }

    // The order matters: the base fixture first, then the environment, then the library, its
    // functions and the session. The variables go into this process's own environment because the
    // library reads them here, not in a child.
    void SetUp() override
    {
        // Has to come first: m_env and m_bin are read right below.
        RunFixture::SetUp();
        ::setenv("TERVANE_LINK_DIR", m_env.at("TERVANE_LINK_DIR").c_str(), 1);
        ::setenv("TERVANE_RAPI_TIMEOUT_MS", "2000", 1);
        // RTLD_NOW resolves undefined symbols at load, so a missing one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps the library's names out of global lookup, so they are
        // reached through dlsym.
        m_library = ::dlopen((m_bin + "/libtervane-rapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        // A fatal failure here skips the test body, but gtest still runs TearDown, which therefore
        // checks its pointers.
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        // A failed assertion inside Bind leaves Bind alone, so the remaining names are still
        // looked up and each missing one is reported.
        Bind(m_init, "CeRapiInitEx");
        Bind(m_uninit, "CeRapiUninit");
        Bind(m_version, "CeGetVersionEx");
        Bind(m_create, "CeCreateFile");
        Bind(m_read, "CeReadFile");
        Bind(m_close, "CeCloseHandle");
        Bind(m_findAll, "CeFindAllFiles");
        Bind(m_free, "CeRapiFreeBuffer");
        Bind(m_setTime, "CeSetFileTime");
        Bind(m_getTime, "CeGetFileTime");
        Bind(m_lastError, "CeGetLastError");
        Bind(m_generation, ce::kConnectionGenerationName);
        ce::RAPIINIT init{12, 0, 0};
        // The result is an HRESULT: zero and positive values are success, negative ones failure.
        ASSERT_GE(m_init(&init), 0);
    }

    // Undoes SetUp in reverse. TERVANE_RAPI_V1_FILE_TIMES is set by one test further down and
    // removed here for all, so that it cannot leak into the next test of the same process.
    void TearDown() override
    {
        // Null when the load or the lookup failed.
        if (m_uninit)
            m_uninit();
        // After m_uninit, whose code lives in the library; from here on the bound pointers dangle.
        if (m_library)
            ::dlclose(m_library);
        ::unsetenv("TERVANE_LINK_DIR");
        ::unsetenv("TERVANE_RAPI_TIMEOUT_MS");
        ::unsetenv("TERVANE_RAPI_V1_FILE_TIMES");
        RunFixture::TearDown();
    }

    // F is deduced from the member, so the cast gives exactly the declared pointer type. Nothing
    // checks that the name belongs to that type: a wrong pair compiles and fails only when called.
    template <class F> void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(::dlsym(m_library, name));
        ASSERT_NE(function, nullptr) << name;
    }

    // The version query doubles as the connection test: it needs an answer from the device, so a
    // nonzero result means the link works at this moment.
    bool Connected()
    {
        ce::CEOSVERSIONINFO info{};
        // The caller states the structure's size before the call, as is usual for Win32 version
        // structures.
        info.dwOSVersionInfoSize = sizeof info;
        return m_version(&info) != 0;
    }

    void* m_library = nullptr;
    // This pointer and those below stay null until Bind fills them and are valid only until
    // dlclose.
    ce::PFN_CeRapiInitEx m_init = nullptr;
    ce::PFN_CeRapiUninit m_uninit = nullptr;
    ce::PFN_CeGetVersionEx m_version = nullptr;
    ce::PFN_CeCreateFile m_create = nullptr;
    ce::PFN_CeReadFile m_read = nullptr;
    ce::PFN_CeCloseHandle m_close = nullptr;
    ce::PFN_CeFindAllFiles m_findAll = nullptr;
    ce::PFN_CeRapiFreeBuffer m_free = nullptr;
    ce::PFN_CeSetFileTime m_setTime = nullptr;
    ce::PFN_CeGetFileTime m_getTime = nullptr;
    ce::PFN_CeGetLastError m_lastError = nullptr;
    // Writes the number of the current connection and returns nonzero, or returns 0 while no
    // device is connected.
    ce::PFN_TervaneConnectionGeneration m_generation = nullptr;
};

// m_init is not called again after the replug, so the last check shows that one library session
// outlives a disconnect and finds the device again.
TEST_F(WireLibraryTest, ConnectionTestFollowsThePlug)
{
    EXPECT_TRUE(Connected());
    ASSERT_EQ(Devsim({"disconnect"}).ExitCode, 0);
    EXPECT_FALSE(Connected());
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    EXPECT_TRUE(Connected());
}

// The generation lets a caller tell a new connection from the one it knew. It must hold still
// within a connection, be refused without one and differ after the next. Only inequality is
// checked, so no order or step size is promised.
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
    // Only the return value counts here; what is in same is not read again.
    EXPECT_EQ(m_generation(&same), 0);
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    ASSERT_TRUE(Connected());
    uint64_t next = 0;
    ASSERT_NE(m_generation(&next), 0);
    EXPECT_NE(next, first);
}

// Device and file are the same after the replug, yet the old handle must fail for reading and
// closing alike. The fresh open at the end shows that the failure belongs to the handle and not to
// the new connection.
TEST_F(WireLibraryTest, HandlesDieWithTheirConnection)
{
    Write(Dev("docs", "a.txt"), "alpha");
    const ce::HANDLE file =
        m_create(u"\\docs\\a.txt", ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                 ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // No library call is made between unplugging and replugging, so the library first meets the
    // change when the old handle is used.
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
    // The buffer holds 16 bytes and the file 5: a short read succeeds, and read gives the length
    // to compare.
    EXPECT_EQ(std::string(buffer, read), "alpha");
    EXPECT_NE(m_close(again), 0);
}

TEST_F(WireLibraryTest, ReadsLargerThanAPieceArriveWhole)
{
    // 300 * 1024 + 7 is 307207 bytes; the odd 7 keeps the size off any round piece boundary, so
    // the last piece is a partial one.
    const std::string content(300 * 1024 + 7, 'z');
    Write(Dev("docs", "big.bin"), content);
    const ce::HANDLE file =
        m_create(u"\\docs\\big.bin", ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                 ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // 100 bytes more than the file holds, so the read has to stop at the end of the file and
    // report the true count.
    std::string buffer(content.size() + 100, '\0');
    ce::DWORD read = 0;
    ASSERT_NE(m_read(file, buffer.data(), static_cast<ce::DWORD>(buffer.size()), &read, nullptr),
              0);
    // Cut to the reported count, so the comparison checks the count as well as the bytes.
    buffer.resize(read);
    EXPECT_EQ(buffer, content);
    m_close(file);
}

// The device stays plugged in throughout; it is the library that drops the session after the
// overlong name. A new m_uninit and m_init pair is what brings the connection back.
TEST_F(WireLibraryTest, FindAllNameOver260UnitsGivesTheSessionUp)
{
    Write(Dev("docs", "a.txt"), "alpha");
    std::string error;
    // Returns only after the manager has reported the old device gone and the new one connected,
    // so the failure below is not a link still coming up.
    ASSERT_TRUE(m_wire->RestartDevice({"--fault", "long-name"}, true, error)) << error;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    EXPECT_EQ(m_findAll(u"\\docs\\*.*", ce::FAF_NAME | ce::FAF_ATTRIBUTES, &count, &found), 0);
    // A failed listing hands out no buffer, so there is nothing to free.
    EXPECT_EQ(found, nullptr);
    // The stream can no longer be trusted: the device counts as gone until a restart.
    EXPECT_FALSE(Connected());
    m_uninit();
    ce::RAPIINIT init{12, 0, 0};
    ASSERT_GE(m_init(&init), 0);
    // The device still serves with the long-name fault, but the version query carries no file name
    // and so passes.
    EXPECT_TRUE(Connected());
}

// A whole folder in one request, in both versions: every field the device pass reads, an empty
// folder as an empty listing, and a folder that cannot be read as a failure with its reason where
// the version's reply carries one (version 1's does not, so it reads as empty there).
class WireFindAllTest : public WireLibraryTest, public ::testing::WithParamInterface<const char*>
{
};

// Runs three listings against one device: a folder with a match, an empty folder and a missing
// one. Only the last differs between the versions.
TEST_P(WireFindAllTest, ListsAFolderWithEveryFieldTheDevicePassReads)
{
    const bool v1 = std::string(GetParam()) == "1";
    std::string error;
    // Naming --rapi here also keeps WireLink from adding the version that TERVANE_TEST_WIRE_RAPI
    // asks for.
    ASSERT_TRUE(m_wire->RestartDevice({"--rapi", GetParam()}, true, error)) << error;
    Write(Dev("docs", "a.txt"), "alpha", 1700000000);
    fs::create_directories(Dev("docs", "empty"));
    constexpr ce::DWORD kFields = ce::FAF_NAME | ce::FAF_ATTRIBUTES | ce::FAF_LASTWRITE_TIME |
                                  ce::FAF_SIZE_HIGH | ce::FAF_SIZE_LOW;

    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    // The *.txt pattern leaves out the folder named empty, hence exactly one entry.
    ASSERT_NE(m_findAll(u"\\docs\\*.txt", kFields, &count, &found), 0);
    EXPECT_EQ(m_lastError(), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::u16string(found[0].cFileName), u"a.txt");
    // Only the directory bit is tested; other attributes may be set.
    EXPECT_EQ(found[0].dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(found[0].nFileSizeHigh, 0u);
    EXPECT_EQ(found[0].nFileSizeLow, 5u);
    // A FILETIME comes as two 32-bit halves; the high one is widened before the shift so that no
    // bits are lost.
    const uint64_t written = uint64_t{found[0].ftLastWriteTime.dwHighDateTime} << 32 |
                             found[0].ftLastWriteTime.dwLowDateTime;
    // FILETIME counts units of 100 ns from 1601, and 11644473600 seconds lie between 1601 and
    // 1970. So 1700000000 becomes 13344473600 seconds, times 10000000 is 133444736000000000.
    EXPECT_EQ(written, (1700000000ull + 11644473600ull) * 10000000ull);
    // Unlike the other calls, this one returns 0 for success.
    EXPECT_EQ(m_free(found), 0);

    found = nullptr;
    // An empty folder is a success with count 0. Whether a buffer comes with it is left open, so
    // it is freed only when there is one.
    ASSERT_NE(m_findAll(u"\\docs\\empty\\*.*", kFields, &count, &found), 0);
    EXPECT_EQ(count, 0u);
    if (found != nullptr)
        m_free(found);

    // Cleared because the old pointer may be freed already and the check below must see only what
    // this call returns.
    found = nullptr;
    const ce::BOOL missing = m_findAll(u"\\docs\\gone\\*.*", kFields, &count, &found);
    if (v1) {
        EXPECT_NE(missing, 0);
        EXPECT_EQ(count, 0u);
        if (found != nullptr)
            m_free(found);
    } else {
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(m_lastError(), ce::ERROR_PATH_NOT_FOUND);
    }
    // A missing folder is an ordinary answer in both versions and must not cost the session.
    EXPECT_TRUE(Connected());
}

INSTANTIATE_TEST_SUITE_P(Versions, WireFindAllTest, ::testing::Values("2", "1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Without this, gtest would number the cases 0 and 1, and version 2
                             // would run under 0.
                             return std::string("V") + info.param;
                         });

// Version 1's file-time calls: tried in their by-analogy form only when asked to; a device that
// refuses them, or never tried, cannot take a file's time, which CeSetFileTime reports as
// ERROR_NOT_SUPPORTED.
struct TimeCase
{
    // Also the end of the gtest name, so only letters, digits and underscores will do.
    const char* Name;
    bool Try;                      // TERVANE_RAPI_V1_FILE_TIMES=1
    std::vector<std::string> Serve; // tervane-devsim serve options
    // Whether the device ends up with the wanted time; if not, the call must fail with
    // ERROR_NOT_SUPPORTED.
    bool Kept;
};

// gtest finds this by argument-dependent lookup; without it a failure would print the structure's
// raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class WireVersion1TimeTest : public WireLibraryTest, public ::testing::WithParamInterface<TimeCase>
{
};

// Does the same twice on one connection, so the second round shows that the answer stays the same
// once the library has met the device's reaction.
TEST_P(WireVersion1TimeTest, SetFileTimeKeepsTheTimeOrSaysTheDeviceCannot)
{
    const TimeCase& c = GetParam();
    // SetUp has already initialised the library, so the variable has to take effect at a later
    // call. TearDown removes it.
    if (c.Try)
        ::setenv("TERVANE_RAPI_V1_FILE_TIMES", "1", 1);
    std::string error;
    std::vector<std::string> serve = c.Serve;
    serve.insert(serve.end(), {"--rapi", "1"});
    ASSERT_TRUE(m_wire->RestartDevice(serve, true, error)) << error;
    Write(Dev("docs", "t.txt"), "time");
    const ce::FILETIME wanted{0x4D2A1200, 0x01C9ED3C}; // 2009
    for (int round = 0; round < 2; ++round) {
        const ce::HANDLE file =
            m_create(u"\\docs\\t.txt", ce::GENERIC_WRITE, 0, nullptr, ce::OPEN_EXISTING,
                     ce::FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
        // The null pointers leave the creation and access times out of the request.
        const ce::BOOL set = m_setTime(file, nullptr, nullptr, &wanted);
        ce::FILETIME written{};
        ASSERT_NE(m_getTime(file, nullptr, nullptr, &written), 0);
        m_close(file);
        if (c.Kept) {
            EXPECT_NE(set, 0);
            EXPECT_EQ(written.dwLowDateTime, wanted.dwLowDateTime);
            EXPECT_EQ(written.dwHighDateTime, wanted.dwHighDateTime);
        } else {
            EXPECT_EQ(set, 0);
            // m_getTime and m_close ran in between, so their success must leave this error
            // standing.
            EXPECT_EQ(m_lastError(), 50u); // ERROR_NOT_SUPPORTED
            if (!c.Try) { // nothing was sent: the file keeps its own time
                // One step of the high half is 2^32 times 100 ns, about 429 seconds, so a file
                // written just now cannot share the 2009 value.
                EXPECT_NE(written.dwHighDateTime, wanted.dwHighDateTime);
            }
        }
    }
    EXPECT_TRUE(Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireVersion1TimeTest,
    ::testing::Values(TimeCase{"NotTried", false, {}, false},
                      TimeCase{"TriedAndKept", true, {}, true},
                      TimeCase{"TriedAndRefused", true, {"--fault", "error-reply@CeSetFileTime"},
                               false}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.Name; });

// Uses no fixture, so no manager is started: the link folder is new and empty. Initialising still
// succeeds, and the lack of a device shows only in the version query.
TEST(WireLibraryWithoutManagerTest, StartsAtOnceAndFindsNoDevice)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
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
