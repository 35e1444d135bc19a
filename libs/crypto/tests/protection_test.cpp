#include "crypto/protection.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cfb/tests/cfb_peer.hpp"
#include "xml/base64.hpp"

namespace quirewell::crypto {
namespace {

using crypto::Hash;
using crypto::ProtectionAttrs;
using crypto::ProtectionCheck;

std::string b64(crypto::ByteView b) { return xml::base64::encode(crypto::as_text(b)); }

// A stored current-form hash of `password`.
ProtectionAttrs current_form(const std::string& password, Hash kind = Hash::SHA512, std::uint32_t spin = 10,
                             const std::string& name = "SHA-512") {
    std::vector<std::uint8_t> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto h = crypto::iterate_appended(kind, salt, password, spin);
    return {{"w:edit", "readOnly"},  {"w:enforcement", "1"},     {"w:algorithmName", name},
            {"w:hashValue", b64(h)}, {"w:saltValue", b64(salt)}, {"w:spinCount", std::to_string(spin)}};
}

ProtectionAttrs with(ProtectionAttrs attrs, const std::string& name, std::optional<std::string> value) {
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
        if (it->first == name) {
            if (value)
                it->second = *value;
            else
                attrs.erase(it);
            return attrs;
        }
    if (value) attrs.emplace_back(name, *value);
    return attrs;
}

TEST(CryptProtection, WritesTheCurrentForm) {
    auto a = crypto::protection_hash("secret \xE2\x82\xAC", 100000);
    ASSERT_TRUE(a) << a.error().message();
    ASSERT_EQ(a->size(), 4u);
    EXPECT_EQ((*a)[0], (std::pair<std::string, std::string>{"w:algorithmName", "SHA-512"}));
    EXPECT_EQ((*a)[1].first, "w:hashValue");
    EXPECT_EQ((*a)[1].second.size(), 88u);
    EXPECT_EQ((*a)[2].first, "w:saltValue");
    EXPECT_EQ((*a)[2].second.size(), 24u);
    EXPECT_EQ((*a)[3], (std::pair<std::string, std::string>{"w:spinCount", "100000"}));
    auto b = crypto::protection_hash("secret \xE2\x82\xAC", 100000);
    ASSERT_TRUE(b);
    EXPECT_NE((*a)[1].second, (*b)[1].second);
    EXPECT_NE((*a)[2].second, (*b)[2].second);
    for (const auto* attrs : {&*a, &*b}) {
        EXPECT_EQ(crypto::check_protection_password(*attrs, "secret \xE2\x82\xAC"), ProtectionCheck::Match);
        EXPECT_EQ(crypto::check_protection_password(*attrs, "secret"), ProtectionCheck::Mismatch);
        EXPECT_EQ(crypto::check_protection_password(*attrs, ""), ProtectionCheck::Mismatch);
    }
}

TEST(CryptProtection, SpinCountIsCappedAndZeroMeansOneHash) {
    auto zero = crypto::protection_hash("pw", 0);
    ASSERT_TRUE(zero);
    EXPECT_EQ((*zero)[3].second, "0");
    auto salt = xml::base64::decode((*zero)[2].second);
    std::vector<std::uint8_t> utf16{'p', 0, 'w', 0};
    auto single = Hash(Hash::SHA512).hash({crypto::as_bytes(*salt), utf16});
    EXPECT_EQ((*zero)[1].second, b64(single));

    auto capped = crypto::protection_hash("pw", 20'000'000);
    ASSERT_TRUE(capped);
    EXPECT_EQ((*capped)[3].second, "10000000");
}

TEST(CryptProtection, RefusesBadPasswords) {
    auto empty = crypto::protection_hash("", 10);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "encrypted document: the password is empty");
    auto long_pw = crypto::protection_hash(std::string(256, 'x'), 10);
    ASSERT_FALSE(long_pw);
    EXPECT_EQ(long_pw.error().message(), "encrypted document: passwords are at most 255 characters");
    std::string chars;
    for (int i = 0; i < 255; ++i) chars += "\xF0\x9F\x98\x80";
    EXPECT_TRUE(crypto::protection_hash(chars, 1));
}

TEST(CryptProtection, AppendedIterationMatchesAnIndependentImplementation) {
    std::vector<std::uint8_t> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // From Python's hashlib: the iterator follows the previous hash.
    EXPECT_EQ(qw_test::hex(crypto::iterate_appended(Hash::SHA256, salt, "P\xC3\xA4sswörd\xF0\x9F\x98\x80", 500)),
              "46ca21dc769903b27ef4217ff5f432163b6647992dd5547e09a49152666aeef1");
}

TEST(CryptProtection, ChecksStoredAttributes) {
    const std::string pw = "open sesame";
    const auto good = current_form(pw);
    struct Case {
        const char* what;
        ProtectionAttrs attrs;
        ProtectionCheck want;
    } cases[] = {
        {"no attributes", {}, ProtectionCheck::NoHash},
        {"no hash of either form", {{"w:edit", "readOnly"}, {"w:cryptAlgorithmSid", "14"}}, ProtectionCheck::NoHash},
        {"current form", good, ProtectionCheck::Match},
        {"algorithm name missing", with(good, "w:algorithmName", std::nullopt), ProtectionCheck::Unsupported},
        {"MD5", with(good, "w:algorithmName", "MD5"), ProtectionCheck::Unsupported},
        {"name in other case, no hyphen", with(good, "w:algorithmName", "sha512"), ProtectionCheck::Match},
        {"values with white space around",
         with(with(good, "w:hashValue", " \n" + good[3].second + "\t"), "w:spinCount", " 10\r\n"),
         ProtectionCheck::Match},
        {"line break inside Base64",
         with(good, "w:hashValue", good[3].second.substr(0, 40) + "\n" + good[3].second.substr(40)),
         ProtectionCheck::Unsupported},
        {"spin count with a plus", with(good, "w:spinCount", "+10"), ProtectionCheck::Match},
        {"spin count empty", with(good, "w:spinCount", ""), ProtectionCheck::Unsupported},
        {"spin count negative", with(good, "w:spinCount", "-10"), ProtectionCheck::Unsupported},
        {"spin count over the maximum", with(good, "w:spinCount", "10000001"), ProtectionCheck::Unsupported},
        {"spin count overflowing", with(good, "w:spinCount", "99999999999"), ProtectionCheck::Unsupported},
        {"spin count absent means no spinning", with(current_form(pw, Hash::SHA512, 0), "w:spinCount", std::nullopt),
         ProtectionCheck::Match},
        {"wrong spin count", with(good, "w:spinCount", "11"), ProtectionCheck::Mismatch},
        {"hash of the wrong length", with(good, "w:hashValue", b64(std::vector<std::uint8_t>(32, 1))),
         ProtectionCheck::Unsupported},
        {"salt over 1024 bytes", with(good, "w:saltValue", b64(std::vector<std::uint8_t>(1025, 1))),
         ProtectionCheck::Unsupported},
        {"salt absent", with(good, "w:saltValue", std::nullopt), ProtectionCheck::Mismatch},
        {"SHA-1 under its name", current_form(pw, Hash::SHA1, 3, "SHA-1"), ProtectionCheck::Match},
        {"first pair of a name counts",
         [&] {
             auto a = good;
             a.emplace_back("w:hashValue", b64(std::vector<std::uint8_t>(64, 0)));
             return a;
         }(),
         ProtectionCheck::Match},
        // When both forms are present only the current one is tested.
        {"both forms", with(with(good, "w:hash", "AAAA"), "w:cryptAlgorithmSid", "99"), ProtectionCheck::Match},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crypto::check_protection_password(c.attrs, pw), c.want);
    }
}

// Attributes that a desktop word processor wrote for the password "johnjohn" in the older form.
ProtectionAttrs word_legacy() {
    return {{"w:edit", "readOnly"},
            {"w:enforcement", "1"},
            {"w:cryptProviderType", "rsaAES"},
            {"w:cryptAlgorithmClass", "hash"},
            {"w:cryptAlgorithmType", "typeAny"},
            {"w:cryptAlgorithmSid", "14"},
            {"w:cryptSpinCount", "100000"},
            {"w:hash", "pVjR9ktO9vlxijXcMPlH+4PLwD4Xwy1aqbNQOFmWaSpvBjipNh//T8S3nBhq6HRoRVfWL6s/+NdUCPTxUr0vZw=="},
            {"w:salt", "pH1TDVHSfGBxkd3Q88UNhQ=="}};
}

TEST(CryptProtection, OlderFormFromARealDocument) {
    EXPECT_EQ(crypto::check_protection_password(word_legacy(), "johnjohn"), ProtectionCheck::Match);
    EXPECT_EQ(crypto::check_protection_password(word_legacy(), "johnjohm"), ProtectionCheck::Mismatch);
    EXPECT_EQ(crypto::check_protection_password(word_legacy(), "\xEF\xBB\xBFjohnjohn"), ProtectionCheck::Match);
}

TEST(CryptProtection, OlderFormRules) {
    const std::string pw = "legacy";
    const auto hex = crypto::legacy_key_hex(pw);
    auto legacy = [&](Hash kind, const std::string& sid) {
        std::vector<std::uint8_t> salt{9, 9, 9};
        auto h = crypto::iterate_appended(kind, salt, crypto::as_text(hex), 5);
        return ProtectionAttrs{
            {"w:cryptAlgorithmSid", sid}, {"w:cryptSpinCount", "5"}, {"w:hash", b64(h)}, {"w:salt", b64(salt)}};
    };
    struct Case {
        const char* what;
        ProtectionAttrs attrs;
        ProtectionCheck want;
    } cases[] = {
        {"SHA-1 (4)",
         with(with(legacy(Hash::SHA1, "4"), "w:cryptAlgorithmClass", "hash"), "w:cryptAlgorithmType", "typeAny"),
         ProtectionCheck::Match},
        {"SHA-256 (12)", legacy(Hash::SHA256, "12"), ProtectionCheck::Match},
        {"SHA-384 (13), with a plus", legacy(Hash::SHA384, "+13"), ProtectionCheck::Match},
        {"SHA-512 (14)", legacy(Hash::SHA512, "14"), ProtectionCheck::Match},
        {"identifier 3", legacy(Hash::SHA1, "3"), ProtectionCheck::Unsupported},
        {"identifier 15", legacy(Hash::SHA512, "15"), ProtectionCheck::Unsupported},
        {"identifier missing", with(legacy(Hash::SHA512, "14"), "w:cryptAlgorithmSid", std::nullopt),
         ProtectionCheck::Unsupported},
        {"identifier not a number", legacy(Hash::SHA512, "x14"), ProtectionCheck::Unsupported},
        {"algIdExt present", with(legacy(Hash::SHA512, "14"), "w:algIdExt", "0"), ProtectionCheck::Unsupported},
        {"class other than hash", with(legacy(Hash::SHA512, "14"), "w:cryptAlgorithmClass", "cipher"),
         ProtectionCheck::Unsupported},
        {"type other than typeAny", with(legacy(Hash::SHA512, "14"), "w:cryptAlgorithmType", "typeRSA"),
         ProtectionCheck::Unsupported},
        {"provider attributes are ignored", with(legacy(Hash::SHA512, "14"), "w:cryptProvider", "anything"),
         ProtectionCheck::Match},
        {"hash of the wrong kind", legacy(Hash::SHA256, "14"), ProtectionCheck::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crypto::check_protection_password(c.attrs, pw), c.want);
    }
    EXPECT_EQ(crypto::check_protection_password(legacy(Hash::SHA512, "14"), "Legacy"), ProtectionCheck::Mismatch);
}

TEST(CryptProtection, LegacyKeyText) {
    auto text = [](std::string_view pw) { return std::string(crypto::as_text(crypto::legacy_key_hex(pw))); };
    EXPECT_EQ(text(""), "00000000");
    EXPECT_EQ(crypto::legacy_key(""), 0u);
    const std::string fifteen = "abcdefghijklmno";
    EXPECT_EQ(text(fifteen + "p"), text(fifteen));
    EXPECT_EQ(text(fifteen + "pqrstu"), text(fifteen));
    EXPECT_NE(text(fifteen.substr(0, 14)), text(fifteen));
    EXPECT_EQ(text("\xEF\xBB\xBF"
                   "abc"),
              text("abc"));
    // U+0100 has a zero low byte and contributes its high byte 0x01, like U+0001.
    EXPECT_EQ(text("\xC4\x80"), text("\x01"));
    // U+0141 contributes its low byte 0x41, like "A".
    EXPECT_EQ(text("\xC5\x81"), text("A"));
    // A character beyond U+FFFF counts as two units: U+1F600 is 0xD83D 0xDE00, giving 0x3D and 0xDE.
    EXPECT_EQ(text("\xF0\x9F\x98\x80"), text("=\xC3\x9E"));
    EXPECT_EQ(text(std::string(7, 'a') + "\xF0\x9F\x98\x80" + "bbbbbbb"),
              text(std::string(7, 'a') + "=\xC3\x9E" + "bbbbbb"));
    // The text is 8 upper-case hexadecimal digits, low byte of the verifier word first.
    const std::uint32_t key = crypto::legacy_key("johnjohn");
    char expect[9];
    std::snprintf(expect, sizeof expect, "%02X%02X%02X%02X", key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF,
                  key >> 24);
    EXPECT_EQ(text("johnjohn"), expect);
}

}  // namespace
}  // namespace quirewell::crypto
