/*
 * Tests the building blocks of document encryption: hashes and HMAC, the spun password hash, key
 * and IV derivation, AES in CBC mode, zero padding and random bytes. Some expected values are
 * fixed vectors; others are rebuilt in the test from Hash, so the derivation tests rely on the
 * digest tests holding. Where both directions exist, data is encrypted, compared and decrypted
 * again. Failures are compared by their exact text, which also fixes the order in which arguments
 * are checked.
 */
#include "crypto/primitives.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cfb/tests/cfb_peer.hpp"

namespace quirewell::crypto {
namespace {

using crypto::Hash;
using qw_test::hex;
using qw_test::unhex;

// Gives a view, not a copy. The callers below pass string literals, which live as long as the
// program.
crypto::ByteView bv(std::string_view s) { return crypto::as_bytes(s); }

// Hyphens are dropped wherever they stand, so "sha-5-12" is SHA512. Spaces and line breaks are not
// trimmed, and the full-width letters of the last name are not folded to ASCII.
TEST(CryptHash, ParsesNamesIgnoringCaseAndHyphens) {
    struct Case {
        const char* name;
        std::optional<Hash::Kind> want;
    } cases[] = {
        {"SHA-1", Hash::SHA1},      {"sha-384", Hash::SHA384}, {"SHA512", Hash::SHA512},  {"sha-5-12", Hash::SHA512},
        {"-SHA256-", Hash::SHA256}, {"SHA-224", std::nullopt}, {"SHA 256", std::nullopt}, {" SHA256", std::nullopt},
        {"", std::nullopt},         {"MD5", std::nullopt},     {"SHA1\n", std::nullopt},  {"ＳＨＡ1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = Hash::parse(c.name);
        // Stops the test when only one side has a value, so that want can be dereferenced below
        // whenever h is set.
        ASSERT_EQ(h.has_value(), c.want.has_value());
        if (h) {
            EXPECT_EQ(h->kind, *c.want);
        }
    }
}

TEST(CryptHash, DigestsAndHmacMatchPublishedVectors) {
    struct Case {
        Hash hash;
        const char* abc;
        const char* hmac;  // key 20 x 0x0b, data "Hi There"
    } cases[] = {
        {Hash::SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Hash::SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Hash::SHA384,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {Hash::SHA512,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce8"
         "0e2a9ac94fa54ca49f",
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61"
         "f1702e696c203a126854"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abc);
        EXPECT_EQ(hex(c.hash.hash({bv("abc")})), c.abc);
        EXPECT_EQ(hex(c.hash.hash({bv("a"), bv(""), bv("bc")})), c.abc);  // pieces are concatenated
        // Two hex digits stand for one byte: the 40 digits of the SHA1 row mean a digest of 20
        // bytes.
        EXPECT_EQ(c.hash.digest_size(), std::string(c.abc).size() / 2);
        std::vector<std::uint8_t> key(20, 0x0b);
        auto mac = c.hash.hmac(key, bv("Hi There"));
        ASSERT_TRUE(mac);
        EXPECT_EQ(hex(*mac), c.hmac);
    }
}

TEST(CryptHash, HmacKeysOfEveryLength) {
    // 200 bytes exceed the block size of all four hashes, which is 64 bytes for SHA1 and SHA256
    // and 128 for SHA384 and SHA512.
    std::vector<std::uint8_t> long_key(200);
    for (std::size_t i = 0; i < long_key.size(); ++i) long_key[i] = static_cast<std::uint8_t>(i * 7);
    for (Hash h : {Hash::SHA1, Hash::SHA256, Hash::SHA384, Hash::SHA512}) {
        SCOPED_TRACE(int(h.kind));
        // A key longer than the block size is replaced by its digest.
        auto hashed = h.hash({long_key});
        EXPECT_EQ(*h.hmac(long_key, bv("data")), *h.hmac(hashed, bv("data")));
        // Keys are padded with zeros: the empty key acts as a key of zero bytes.
        std::vector<std::uint8_t> zero(3, 0);
        EXPECT_EQ(*h.hmac({}, bv("data")), *h.hmac(zero, bv("data")));
        // The inputs differ in one letter, so an HMAC that ignored its data would fail here
        // although it passed the comparisons above.
        EXPECT_NE(*h.hmac({}, bv("data")), *h.hmac({}, bv("datb")));
    }
    // The checks in the loop compare results with each other; this fixed value ties the empty key
    // to a known one.
    EXPECT_EQ(hex(*Hash(Hash::SHA256).hmac({}, bv("data"))),
              "e528c4d99e6177f5841f712a143b90843299a4aa181a06501422d9ca862bd2a5");
}

TEST(CryptIterate, SpunPasswordHash) {
    std::vector<std::uint8_t> salt(16);
    for (int i = 0; i < 16; ++i) salt[i] = static_cast<std::uint8_t>(i);
    // The password is given as UTF-8, and iterate has to convert it to UTF-16LE before hashing.
    const std::string pw = "P\xC3\xA4sswörd\xF0\x9F\x98\x80";  // a character beyond U+FFFF too
    // Values from an independent implementation (Python's hashlib).
    EXPECT_EQ(hex(crypto::iterate(Hash::SHA512, salt, pw, 1000)),
              "d5b6e075ed51b687f34b9306c77790c57b07719074f3ee86d27ed922d8e5dbdad8e07c4fd553235e3e4e31878f756793a6ea"
              "e0cc33ff0e136a96977af8b51b51");
    EXPECT_EQ(hex(crypto::iterate(Hash::SHA1, salt, pw, 3)), "6128058b5b37c2da17d17acc83a16586336927f8");
    // Spin count 0: the single hash of the salt and the UTF-16LE password.
    std::vector<std::uint8_t> utf16{'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(crypto::iterate(Hash::SHA256, salt, "a\xC3\xA9\xF0\x9F\x98\x80", 0),
              Hash(Hash::SHA256).hash({salt, utf16}));
    // The empty password adds no bytes.
    EXPECT_EQ(crypto::iterate(Hash::SHA384, salt, "", 0), Hash(Hash::SHA384).hash({salt}));
}

TEST(CryptIterate, SpinCountIsCappedAtTenMillion) {
    std::vector<std::uint8_t> salt{1, 2, 3};
    // The count fits in 32 bits, so it reaches iterate unchanged and is cut there without an
    // error, whereas parse_info refuses a count over the same limit. Both calls run ten million
    // rounds, which makes this test slow.
    auto capped = crypto::iterate(Hash::SHA1, salt, "pw", 4'000'000'000u);
    EXPECT_EQ(capped, crypto::iterate(Hash::SHA1, salt, "pw", 10'000'000));
}

TEST(CryptDerive, KeysAndIvsArePaddedOrCut) {
    std::vector<std::uint8_t> h(20, 0xAB), block{1, 2, 3, 4, 5, 6, 7, 8};
    // SHA1 yields 20 bytes and 32 are wanted, so the digest comes first and the remaining 12 bytes
    // are filled with 0x36.
    auto k = crypto::derive_key(Hash::SHA1, h, block, 32);
    auto digest = Hash(Hash::SHA1).hash({h, block});
    ASSERT_EQ(k.size(), 32u);
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), k.begin()));
    EXPECT_EQ(std::vector<std::uint8_t>(k.begin() + 20, k.end()), std::vector<std::uint8_t>(12, 0x36));
    auto k512 = crypto::derive_key(Hash::SHA512, h, block, 16);
    auto d512 = Hash(Hash::SHA512).hash({h, block});
    // The 64-byte SHA512 digest is longer than the key, so its first 16 bytes are taken.
    EXPECT_EQ(k512, crypto::SecureBytes(d512.begin(), d512.begin() + 16));

    std::vector<std::uint8_t> salt8{9, 8, 7, 6, 5, 4, 3, 2}, salt16(16, 0x11);
    // Without a block key the salt itself serves as the IV and isn't hashed. Eight bytes are
    // filled up to 16 with 0x36, the same filler as for keys.
    auto iv8 = crypto::make_iv(Hash::SHA512, salt8, std::nullopt, 16);
    std::vector<std::uint8_t> want8 = salt8;
    want8.resize(16, 0x36);
    EXPECT_EQ(iv8, want8);
    EXPECT_EQ(crypto::make_iv(Hash::SHA512, salt16, std::nullopt, 16), salt16);
    // With a block key the IV is the digest of salt and block key, in that order, cut to 16 bytes.
    auto ivk = crypto::make_iv(Hash::SHA512, salt16, crypto::ByteView(block), 16);
    auto dk = Hash(Hash::SHA512).hash({salt16, block});
    EXPECT_EQ(ivk, std::vector<std::uint8_t>(dk.begin(), dk.begin() + 16));
}

TEST(CryptCbc, MatchesPublishedVectors) {
    // NIST SP 800-38A, F.2.1, F.2.3 and F.2.5.
    auto iv = unhex("000102030405060708090a0b0c0d0e0f");
    // Four blocks of 16 bytes, so that chaining from one block to the next is covered too.
    auto plain = unhex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f"
        "9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681f"
         "ac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e2798859"
         "8881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39b"
         "e9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto key = unhex(c.key);
        auto enc = crypto::cbc_encrypt(key, iv, plain);
        ASSERT_TRUE(enc);
        // The ciphertext is exactly as long as the plaintext: cbc_encrypt adds no padding block.
        EXPECT_EQ(hex(*enc), c.cipher);
        auto dec = crypto::cbc_decrypt(key, iv, unhex(c.cipher));
        ASSERT_TRUE(dec);
        EXPECT_EQ(hex(*dec), hex(plain));
        // Single blocks: the first block is AES of plain XOR IV, which one block under a zero IV
        // gives alone.
        std::vector<std::uint8_t> x(16), zero(16, 0);
        for (int i = 0; i < 16; ++i) x[i] = plain[i] ^ iv[i];
        auto one = crypto::cbc_encrypt(key, zero, x);
        ASSERT_TRUE(one);
        // 32 hex digits are the first 16-byte block.
        EXPECT_EQ(hex(*one), std::string(c.cipher).substr(0, 32));
        auto back = crypto::cbc_decrypt(key, zero, *one);
        ASSERT_TRUE(back);
        // The form with both end iterators compares the lengths as well.
        EXPECT_TRUE(std::equal(back->begin(), back->end(), x.begin(), x.end()));
    }
}

// A bad key is reported first in both directions. The second row, with data and IV both wrong,
// shows where they part: decryption names the data length and encryption names the IV.
TEST(CryptCbc, ChecksKeyThenLengthThenIv) {
    // The numbers in the names are sizes in bytes, so k20 is the 160-bit key of the first message.
    std::vector<std::uint8_t> k16(16), k20(20), iv16(16), iv12(12), d17(17), d32(32);
    struct Case {
        // The references bind to the vectors above, which have to outlive the table.
        const std::vector<std::uint8_t>& key;
        const std::vector<std::uint8_t>& iv;
        const std::vector<std::uint8_t>& data;
        const char* decrypt;
        const char* encrypt;
    } cases[] = {
        {k20, iv12, d17, "encrypted document: unsupported AES key length 160 bits",
         "encrypted document: unsupported AES key length 160 bits"},
        {k16, iv12, d17, "encrypted document: encrypted data isn't a whole number of blocks",
         "encrypted document: bad initialization vector"},
        {k16, iv16, d17, "encrypted document: encrypted data isn't a whole number of blocks",
         "encrypted document: encrypted data isn't a whole number of blocks"},
        {k16, iv12, d32, "encrypted document: bad initialization vector",
         "encrypted document: bad initialization vector"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decrypt);
        auto d = crypto::cbc_decrypt(c.key, c.iv, c.data);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().kind, CryptoError::Kind::Encrypted);
        EXPECT_EQ(d.error().message(), c.decrypt);
        auto e = crypto::cbc_encrypt(c.key, c.iv, c.data);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().message(), c.encrypt);
    }
    // The sizes are 0, 8, 17 and 33 bytes; the last two are one byte over the valid 128-bit and
    // 256-bit keys.
    for (std::size_t bits : {0u, 64u, 136u, 264u}) {
        auto a = crypto::Aes::new_(std::vector<std::uint8_t>(bits / 8));
        ASSERT_FALSE(a);
        EXPECT_EQ(a.error().detail, "unsupported AES key length " + std::to_string(bits) + " bits");
    }
    // Zero bytes count as a whole number of blocks, so empty input succeeds with empty output.
    auto empty = crypto::cbc_decrypt(k16, iv16, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(CryptPadding, ZeroFillsToWholeBlocks) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 4096u, 4097u}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> data(n, 0xEE);
        auto p = crypto::padded(data);
        // Rounds up to a multiple of 16: 17 gives 32 / 16 * 16 = 32, while 16 stays 16 and 0 stays
        // 0. Full blocks get nothing added, so the original length can't be told from the padded
        // data.
        EXPECT_EQ(p.size(), (n + 15) / 16 * 16);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), p.begin()));
        EXPECT_TRUE(std::all_of(p.begin() + n, p.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(CryptRandom, FreshBytesOfAnyCount) {
    // Zero must succeed with an empty result; 256 and 257 lie on either side of a chunk border.
    for (std::size_t n : {0u, 1u, 16u, 256u, 257u, 1000u}) {
        auto a = crypto::random(n);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->size(), n);
    }
    auto a = crypto::random(64), b = crypto::random(64);
    // Two equal draws of 64 random bytes have a chance of 1 in 2^512, so a match means that the
    // output repeats.
    EXPECT_NE(*a, *b);
    // The chunks of a large request are all filled: no 256-byte run stays zero.
    auto big = crypto::random(1024);
    for (std::size_t off = 0; off < 1024; off += 256)
        EXPECT_FALSE(std::all_of(big->begin() + off, big->begin() + off + 256, [](std::uint8_t x) { return x == 0; }));
}

}  // namespace
}  // namespace quirewell::crypto
