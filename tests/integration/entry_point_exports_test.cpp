// Both built device libraries export every entry point of the table, each under its own name,
// so that their version scripts and the table cannot drift apart unnoticed.
#include "device/ce_api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace tervane::integration {
namespace {

struct LibraryRow
{
    const char* name;
    const char* file;
    bool pathToHost; // the simulated device's optional host-folder entry point
};

void PrintTo(const LibraryRow& row, std::ostream* out)
{
    *out << row.file;
}

class EntryPointExportsTest : public ::testing::TestWithParam<LibraryRow>
{
};

TEST_P(EntryPointExportsTest, ExportsEveryEntryPointOfTheTable)
{
    const char* bin = std::getenv("TERVANE_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "TERVANE_BIN_DIR is not set";
    const std::string path = std::string(bin) + "/" + GetParam().file;
    if (::access(path.c_str(), F_OK) != 0)
        GTEST_SKIP() << path << " is not built";
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();

    for (const char* name : ce::kEntryPointNames)
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    EXPECT_NE(::dlsym(library, ce::kGetLastErrorName), nullptr);
    EXPECT_NE(::dlsym(library, ce::kConnectionGenerationName), nullptr);
    EXPECT_EQ(::dlsym(library, ce::kDevicePathToHostName) != nullptr, GetParam().pathToHost);
    // The implementations behind the shells stay inside.
    EXPECT_EQ(::dlsym(library, "_ZN14implementation10CeRapiInitEv"), nullptr);

    ::dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, EntryPointExportsTest,
    ::testing::Values(LibraryRow{"SimulatedDevice", "libtervane-devsim.so", true},
                      LibraryRow{"WireLibrary", "libtervane-rapi.so", false}),
    [](const ::testing::TestParamInfo<LibraryRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tervane::integration
