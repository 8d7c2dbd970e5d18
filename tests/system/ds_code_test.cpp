/*
 * Checks the text scrambler TDsCode from outside: whole strings, single characters at a given
 * position, the paired words of one object, and two objects whose keys differ. Position takes part
 * in the coding as well as the key, so a character must be decoded with the position it was
 * encoded with. Writer and reader are separate objects, so the reader has nothing but the code
 * word and its key to work from.
 */
#include "system/ds_code.h"

#include <gtest/gtest.h>

#include <string>

namespace tervane::system {
namespace {

// Every printable character at every position of every length from 0 to 40, for the default
// key and the key the credentials use.
TEST(DsCodeTest, EveryPrintableTextRoundTrips)
{
    for (uint32_t key : {TDsCode::kDefaultKey, uint32_t{7777}}) {
        TDsCode code;
        code.SetKey(key);
        for (size_t length = 0; length <= 40; ++length) {
            for (int first = 32; first <= 126; ++first) {
                std::string plain;
                // The step of 7 shares no factor with 95, so neighbours differ and the sum wraps
                // within 32 to 126: first = 126 gives 126 at i = 0, then (94 + 7) % 95 = 6, which
                // is character 38.
                for (size_t i = 0; i < length; ++i)
                    plain += static_cast<char>(32 + (first - 32 + static_cast<int>(i) * 7) % 95);
                const std::string scrambled = code.EncodeString(plain);
                ASSERT_EQ(scrambled.size(), plain.size());
                ASSERT_EQ(code.DecodeString(scrambled), plain)
                    << "key " << key << ", length " << length << ", first " << first;
            }
        }
    }
}

TEST(DsCodeTest, EachPositionMapsThePrintableCharactersOneToOne)
{
    TDsCode code;
    for (int position = 0; position < 40; ++position) {
        std::string seen;
        for (int c = 32; c <= 126; ++c) {
            const char encoded = code.EncodeChar(static_cast<char>(c), position);
            // A repeat would mean that two characters share one code at this position, and
            // decoding could not tell them apart.
            ASSERT_EQ(seen.find(encoded), std::string::npos) << "position " << position;
            seen += encoded;
            ASSERT_EQ(code.DecodeChar(encoded, position), static_cast<char>(c));
        }
    }
}

TEST(DsCodeTest, SettingOneWordComputesTheOther)
{
    TDsCode writer;
    writer.SetOrginWord("Secret pass 123!");
    EXPECT_NE(writer.CodeWord(), writer.OrginWord());

    TDsCode reader;
    reader.SetCodeWord(writer.CodeWord());
    EXPECT_EQ(reader.OrginWord(), "Secret pass 123!");
}

TEST(DsCodeTest, AnotherKeyDoesNotReadTheText)
{
    TDsCode writer;
    writer.SetOrginWord("administrator");
    TDsCode reader;
    reader.SetKey(writer.Key() + 1);
    reader.SetCodeWord(writer.CodeWord());
    EXPECT_NE(reader.OrginWord(), "administrator");
}

} // namespace
} // namespace tervane::system
