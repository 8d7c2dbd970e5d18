// Every seed and every kept crash of the fuzz targets, replayed through the same bodies the
// fuzzers run. A broken property aborts, which fails the test.
#include "targets/fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tervane::fuzz {
namespace {

struct FuzzTarget
{
    const char* Name; // the folder of its inputs
    // Gets the raw bytes and their count; 0 is the result the test expects.
    int (*Body)(const uint8_t*, size_t);
};

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget>
{
};

// Takes the regular files directly in the target's folder under corpus and under regressions;
// subfolders are not searched.
std::vector<std::filesystem::path> StoredInputs(const std::string& target)
{
    std::vector<std::filesystem::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path folder =
            std::filesystem::path(TERVANE_FUZZ_INPUTS) / kind / target;
        // With the error code a missing folder gives an empty iteration instead of an exception,
        // so a target without kept crashes still yields its corpus.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
    }
    return files;
}

TEST_P(FuzzReplayTest, StoredInputsKeepEveryProperty)
{
    const std::vector<std::filesystem::path> files = StoredInputs(GetParam().Name);
    // Without this check a misspelt Name or a wrong TERVANE_FUZZ_INPUTS would find no files, and
    // the test would pass having replayed nothing.
    ASSERT_FALSE(files.empty()) << "no stored inputs for " << GetParam().Name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        EXPECT_EQ(GetParam().Body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

// Each Name serves twice, as the input folder and as the test name, so it must be unique and hold
// only letters, digits and underscores. A new target needs at least one stored input, or its test
// fails.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest,
                         ::testing::Values(FuzzTarget{"ini_reader", IniReader},
                                           FuzzTarget{"last_record", LastRecordReader},
                                           FuzzTarget{"job_file", JobFileLoader},
                                           FuzzTarget{"pattern", PatternMatcher},
                                           FuzzTarget{"rapi_reply", RapiReplyDecoder},
                                           FuzzTarget{"link_control", ControlParser}),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
} // namespace tervane::fuzz
