// The password message the manager sends a locked device: a 16-bit byte length, then the
// UTF-16LE text with its NUL, every byte XORed with the key's low byte.
#include "wire/control_protocol.h"

#include <gtest/gtest.h>

namespace tervane::rapi {
namespace {

TEST(PasswordMessageTest, EveryByteOfTheTextAndItsNulIsXoredWithTheKeysLowByte)
{
    const std::vector<uint8_t> expected = {6,           0,           'a' ^ 0x34, 0x34,
                                           0xE5 ^ 0x34, 0x00 ^ 0x34, 0x34,       0x34};
    EXPECT_EQ(EncodePassword(u"a\u00e5", 0x1234), expected);

    std::u16string decoded;
    ASSERT_TRUE(DecodePassword(expected.data() + 2, expected.size() - 2, 0x1234, decoded));
    EXPECT_EQ(decoded, u"a\u00e5");
}

} // namespace
} // namespace tervane::rapi
