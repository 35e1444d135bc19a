/*
 * Pins the base64 coder in both directions and sets its strict decoder, which wants exact padding,
 * against the unpadded one, which refuses padding and can be told to overlook stray low bits.
 */
#include "xml/base64.hpp"

#include <gtest/gtest.h>

using namespace quirewell::xml;

namespace {

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="},
    };
    for (const auto& [plain, coded] : vectors) {
        EXPECT_EQ(base64::encode(plain), coded);
        EXPECT_EQ(base64::decode(coded), plain);
    }
}

TEST(Base64, StrictDecodingRefusesMalformedText) {
    const char* bad[] = {"Zg", "Zg=", "Zh==", "Z===", "Zm9v\n", "Zm 9v", "Zm-9", "Zg=a", "=Zg="};
    for (const char* t : bad) EXPECT_FALSE(base64::decode(t)) << t;
}

TEST(Base64, UnpaddedDecodingNeedsZeroTrailingBits) {
    EXPECT_EQ(base64::decode_unpadded("Zg"), "f");
    EXPECT_EQ(base64::decode_unpadded("Zm8"), "fo");
    EXPECT_EQ(base64::decode_unpadded(""), "");
    EXPECT_FALSE(base64::decode_unpadded("Zh"));  // low bits set
    // Two characters carry 12 bits for one byte: "h" is 100001, so its last four bits, 0001, are
    // left over, and passing true drops them.
    EXPECT_EQ(base64::decode_unpadded("Zh", true), "f");
    EXPECT_EQ(base64::decode_unpadded("Zm9", true), "fo");
    // Leniency covers leftover bits only; a lone fifth character holds six bits, too few for a
    // byte.
    EXPECT_FALSE(base64::decode_unpadded("Zm9vY", true));
    EXPECT_FALSE(base64::decode_unpadded("Zm9vY"));  // one character past a group
    EXPECT_FALSE(base64::decode_unpadded("Zg=="));   // padding is stripped by the caller
}

}  // namespace
