// The new control protocol's info block: the form the peer's connection manager reads (texts
// that count their NUL, the platform a list closed by one more NUL, one byte after the model),
// and the older reading (counts without the NUL) that a device may still send.
#include "wire/control_protocol.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tervane::rapi {
namespace {

using test::Bytes;
using test::W;
using test::operator+;

Bytes Ascii(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// GUID, OS 5.2, the name "PDA" (3 units and a NUL), version, CPU, flags, partner, id.
Bytes Head()
{
    Bytes guid(16);
    for (int i = 0; i < 16; ++i)
        guid[i] = static_cast<uint8_t>(i);
    return guid + W({5, 2, 3}) + Bytes{'P', 0, 'D', 0, 'A', 0, 0, 0} + W({21234, 2577, 0, 7, 9});
}
// No components; password key 0.
Bytes Tail()
{
    return W({0, 0});
}

struct InfoCase
{
    const char* Name;
    Bytes Block;
};

class InfoBlockTest : public ::testing::TestWithParam<InfoCase>
{
};

TEST_P(InfoBlockTest, ReadsPlatformAndModelWithoutTheirTerminators)
{
    DeviceInfo info;
    const Bytes& block = GetParam().Block;
    ASSERT_TRUE(ParseInfoBlock(block.data(), block.size(), info));
    EXPECT_EQ(info.Name, u"PDA");
    EXPECT_EQ(info.OsMajor, 5u);
    EXPECT_EQ(info.PartnerId, 7u);
    EXPECT_EQ(info.Platform, "PocketPC");
    EXPECT_EQ(info.Model, "Emulator");
    EXPECT_EQ(info.PasswordKey, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, InfoBlockTest,
    ::testing::Values(
        // As a device sends it to the peer's reader: each text with its NUL in the count.
        InfoCase{"texts_with_their_nul",
                 Head() + W({9}) + Ascii("PocketPC") + Bytes{0} + W({9}) + Ascii("Emulator") +
                     Bytes{0, 0} + Tail()},
        // The platform as a list of texts closed by an extra NUL, all counted.
        InfoCase{"platform_list",
                 Head() + W({10}) + Ascii("PocketPC") + Bytes{0, 0} + W({9}) + Ascii("Emulator") +
                     Bytes{0, 0} + Tail()},
        // The older reading: counts without the NUL, one NUL after the model.
        InfoCase{"counts_without_nul", Head() + W({8}) + Ascii("PocketPC") + W({8}) +
                                           Ascii("Emulator") + Bytes{0} + Tail()}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return info.param.Name; });

TEST(InfoBlockEncodingTest, TextsCarryTheirNulAsThePeerReadsThem)
{
    DeviceInfo info;
    for (int i = 0; i < 16; ++i)
        info.Guid[i] = static_cast<uint8_t>(i);
    info.OsMajor = 5;
    info.OsMinor = 2;
    info.Name = u"PDA";
    info.Version = 21234;
    info.CpuType = 2577;
    info.PartnerId = 7;
    info.DeviceId = 9;
    info.Platform = "PocketPC";
    info.Model = "Emulator";
    // The peer takes the platform up to its first NUL and skips one byte after the model.
    const Bytes expected = Head() + W({10}) + Ascii("PocketPC") + Bytes{0, 0} + W({9}) +
                           Ascii("Emulator") + Bytes{0, 0} + Tail();
    EXPECT_EQ(EncodeInfoBlock(info), expected);
}

TEST(InfoBlockEncodingTest, ControlCharactersInATextAreRefused)
{
    const Bytes block = Head() + W({9}) + Ascii("Pocket\x18P") + Bytes{0} + W({9}) +
                        Ascii("Emulator") + Bytes{0, 0} + Tail();
    DeviceInfo info;
    EXPECT_FALSE(ParseInfoBlock(block.data(), block.size(), info));
}

} // namespace
} // namespace tervane::rapi
