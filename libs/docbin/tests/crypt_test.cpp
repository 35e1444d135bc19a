// The legacy encryption: digests, RC4, block keys, stream decryption, the XOR verifier and the
// encryption header checks.
#include <gtest/gtest.h>

#include <string>

#include "crypto/primitives.hpp"
#include "docbin/crypt.hpp"
#include "docbin/tests/bytes_builder.hpp"

namespace {

using namespace quirewell::docbin;
using namespace quirewell::docbin::crypt;
using qw_docbin_test::Le;

// Writes the high nibble first, so 0xD4 becomes "d4". The output therefore matches the lower-case
// digests in the tables, and a failed comparison prints readable text instead of raw bytes.
template <class Bytes>
std::string hex(const Bytes& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (auto b : d) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// The view borrows the characters, so the string behind it must outlive the call that uses it. A
// terminating zero is not part of the view, which matters because a digest would change with one
// extra byte.
ByteView view(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(DocbinCrypt, Digests) {
    // The lengths matter as well as the text. The 80-digit message cannot fit one 64-byte block,
    // so the state has to carry over into a second.
    const std::pair<const char*, const char*> rfc1321[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (auto [in, out] : rfc1321) EXPECT_EQ(hex(md5(view(in))), out) << in;
    // 1000000 is exactly 15625 blocks of 64 bytes, so the padding needs a block of its own. The
    // string is a named variable because the table below only holds a view of it.
    const std::string million(1000000, 'a');
    const std::pair<std::string_view, const char*> fips180[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}};
    // A failure reports the length, since printing the input itself could put a million letters in
    // the log.
    for (auto [in, out] : fips180) EXPECT_EQ(hex(sha1({view(in)})), out) << in.size() << " bytes";
    EXPECT_EQ(sha1({view("ab"), view("c")}), sha1({view("abc")}));
}

// The pieces are fed through one buffer: every length around the padding's boundaries (55, 56,
// 63, 64 bytes and their next blocks), cut anywhere into two or three pieces, gives the
// digest of the whole text.
TEST(DocbinCrypt, Sha1PiecesAcrossBlockBoundaries) {
    std::string text;
    // The characters run from '!' to 'z' and repeat only after 90 steps, because 7 and 90 share no
    // factor. As 90 is not a multiple of 64, neighbouring blocks differ, and a block that is
    // skipped or hashed twice changes the digest.
    for (int k = 0; k < 200; ++k) text.push_back(static_cast<char>('!' + (k * 7) % 90));
    for (std::size_t n = 0; n <= 200; ++n) {
        const std::string_view whole = std::string_view(text).substr(0, n);
        // The expected value comes from the general hash class, given the text in one piece. The
        // comparisons below use the same value for the whole text and for its cut forms.
        const std::string want_hex = hex(quirewell::crypto::Hash(quirewell::crypto::Hash::SHA1).hash({view(whole)}));
        ASSERT_EQ(hex(sha1({view(whole)})), want_hex) << n;
        // Steps of 13 drift against the 64-byte block, so the cuts land at many different offsets
        // within it. A cut of 0 makes the first piece empty, and a cut equal to n makes the last
        // one empty.
        for (std::size_t cut = 0; cut <= n; cut += 13) {
            ASSERT_EQ(hex(sha1({view(whole.substr(0, cut)), view(whole.substr(cut))})), want_hex) << n << " / " << cut;
            // The middle piece is at most one block long but usually starts off a block boundary.
            // With n = 100 and cut = 26 the pieces are 26, 64 and 10 bytes; with cut = 52 the
            // limit is n, and the third piece is empty.
            const std::size_t third = std::min(n, cut + 64);
            ASSERT_EQ(hex(sha1({view(whole.substr(0, cut)), view(whole.substr(cut, third - cut)),
                                view(whole.substr(third))})),
                      want_hex)
                << n << " / " << cut << " / " << third;
        }
    }
}

TEST(DocbinCrypt, Rc4KeystreamContinues) {
    const std::uint8_t key[] = {'K', 'e', 'y'};
    std::vector<std::uint8_t> text = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    // The cipher works in place, so the plain text is overwritten and then compared with the known
    // result for this key.
    Rc4(ByteView(key, 3)).apply(text);
    EXPECT_EQ(text, (std::vector<std::uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    // Both buffers start out equal. One is processed in a single call and the other as 16 and then
    // 20 bytes through the same object, so a keystream that restarted on the second call would
    // make them differ from byte 16 on.
    std::vector<std::uint8_t> whole(36, 0x5A), split = whole;
    Rc4(ByteView(key, 3)).apply(whole);
    Rc4 r(ByteView(key, 3));
    r.apply(std::span(split).first(16));
    r.apply(std::span(split).subspan(16));
    EXPECT_EQ(whole, split);
}

TEST(DocbinCrypt, BlockKeysAndStreams) {
    Cipher api;
    api.key.assign(20, 7);
    api.crypto_api = true;
    // A 5-byte key is widened to 16 bytes with eleven zeros, whereas the 7-byte key further down
    // comes back at its own length. The padding belongs to the 5-byte case and is not a general
    // minimum.
    api.key_len = 5;
    auto k5 = api.block_key(3);
    ASSERT_EQ(k5.size(), 16u);
    EXPECT_TRUE(std::all_of(k5.begin() + 5, k5.end(), [](std::uint8_t b) { return b == 0; }));
    api.key_len = 7;
    EXPECT_EQ(api.block_key(3).size(), 7u);
    Cipher rc4;
    rc4.key.assign(5, 9);
    EXPECT_EQ(rc4.block_key(0).size(), 16u);
    // Each 512-byte block starts its own keystream; a clear prefix does not shift it.
    std::vector<std::uint8_t> zeros(1000, 0), s = zeros;
    // The first 600 bytes are clear, so decryption begins in block 1 at offset 600 - 512 = 88.
    // Decrypting zeros yields the keystream itself, so the 400 remaining bytes must equal bytes 88
    // to 487 of block 1's keystream.
    rc4.decrypt(s, 600);
    EXPECT_TRUE(std::equal(s.begin(), s.begin() + 600, zeros.begin()));
    std::vector<std::uint8_t> expected(488, 0);
    Rc4(rc4.block_key(1)).apply(expected);
    EXPECT_TRUE(std::equal(s.begin() + 600, s.end(), expected.begin() + 88));
    std::vector<std::uint8_t> empty;
    rc4.decrypt(empty, 0);
    // XOR form: the array is aligned to the stream; 0 and bytes equal to the key byte stay.
    Cipher x;
    x.xor_form = true;
    // The entries are 0x10 to 0x1F, so a result shows which entry was used. Position 7 gives 7 ^
    // 0x17, not 7 ^ 0x12, because the clear prefix of 5 still counts. Position 16 wraps round to
    // entry 0.
    for (std::size_t i = 0; i < 16; ++i) x.xor_array[i] = static_cast<std::uint8_t>(0x10 + i);
    std::vector<std::uint8_t> xs = {1, 2, 3, 4, 5, 0x15, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x77};
    // Index 4 is the last clear byte. Index 5 holds 0x15, the same as its key byte, so a plain XOR
    // would turn it into 0; it has to stay as it is.
    x.decrypt(xs, 5);
    EXPECT_EQ(xs[4], 5);
    EXPECT_EQ(xs[5], 0x15);
    EXPECT_EQ(xs[6], 0);
    EXPECT_EQ(xs[7], 7 ^ 0x17);
    EXPECT_EQ(xs[16], 0x77 ^ 0x10);
}

TEST(DocbinCrypt, XorPasswords) {
    // The verifier half is the legacy password hash: "password" gives 0x83AF.
    const std::string pw = "password";
    EXPECT_EQ(xor_verifier(view(pw)) & 0xFFFF, 0x83AFu);
    EXPECT_EQ(xor_candidates("abc").size(), 1u);
    EXPECT_TRUE(xor_candidates("").empty());
    // The literal is in two parts because a hex escape takes in every hex digit that follows, and
    // 'a' is one.
    const auto wide = xor_candidates(
        "\xE2\x82\xAC"
        "a");  // U+20AC: the low-byte form alone
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0], (quirewell::crypto::SecureBytes{0xAC, 'a'}));
    const auto latin = xor_candidates("\xC3\xA9");  // U+00E9 fits one byte
    ASSERT_EQ(latin.size(), 1u);
    EXPECT_EQ(latin[0], (quirewell::crypto::SecureBytes{0xE9}));
    EXPECT_EQ(xor_candidates("0123456789abcdefghij")[0].size(), 15u);
    // The right password opens; characters after the fifteenth do not count.
    const auto verifier = xor_verifier(view("0123456789abcde"));
    EXPECT_TRUE(Cipher::open(0x8000, verifier, {}, "0123456789abcdeXYZ"));
    // The difference is in the fifteenth character, the last one that counts.
    auto wrong = Cipher::open(0x8000, verifier, {}, "0123456789abcdf");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    // An empty password yields no candidates, so there is nothing to try and opening must fail.
    EXPECT_FALSE(Cipher::open(0x8000, verifier, {}, ""));
}

// A CryptoAPI header of the given fields, with a verifier for `password` when given.
std::vector<std::uint8_t> api_header(std::uint32_t flags, std::uint32_t size, std::uint32_t alg, std::uint32_t hash,
                                     std::uint32_t bits, std::uint32_t salt_size = 16, std::uint32_t hash_size = 20) {
    Le h;
    // Version, flags and size take 12 bytes. The header proper then starts with five 32-bit
    // fields, 20 bytes in total, and the zeros after it fill up to `size`. That argument must be
    // at least 20, or the unsigned subtraction wraps.
    h.u16(4).u16(2).u32(flags).u32(size).u32(flags).u32(0).u32(alg).u32(hash).u32(bits);
    h.zeros(size - 20);
    // The stated salt and hash sizes are only numbers here; the zero runs keep their length, so a
    // wrong size can be tested without shortening the data.
    h.u32(salt_size).zeros(32).u32(hash_size).zeros(20);
    return h.b;
}

// Success gives an empty string, so a header that opens unexpectedly fails the comparison with its
// message.
std::string open_error(const std::vector<std::uint8_t>& table, std::string_view pw = "x") {
    auto c = Cipher::open(0, 0, table, pw);
    return c ? "" : c.error().message();
}

TEST(DocbinCrypt, HeaderChecks) {
    EXPECT_EQ(open_error({1, 0, 1}), "malformed document: the encryption header is truncated");
    EXPECT_EQ(open_error(std::vector<std::uint8_t>{1, 0, 1, 0, 0}),
              "malformed document: the encryption header is truncated");
    // 52 zero bytes are just enough for version 1.1: the data passes the length check and fails on
    // the password, while 51 bytes count as truncated.
    std::vector<std::uint8_t> v11(52, 0);
    v11[0] = 1, v11[2] = 1;
    EXPECT_EQ(open_error(v11), "the password is incorrect");
    EXPECT_EQ(open_error(std::vector<std::uint8_t>(v11.begin(), v11.end() - 1)),
              "malformed document: the encryption header is truncated");
    std::vector<std::uint8_t> v12 = {1, 0, 2, 0};
    EXPECT_EQ(open_error(v12), "encrypted document: unknown encryption version 1.2");
    // Most rows spoil one field and keep the ones checked before it valid. Flags 0x34 contain the
    // bits of 0x24 too, so the first row also fixes that the external provider is reported ahead
    // of AES. Zero for algorithm, hash and key bits is accepted, and that row gets as far as the
    // password.
    const struct {
        std::vector<std::uint8_t> table;
        const char* error;
    } cases[] = {
        {api_header(0x34, 32, 0x6801, 0x8004, 128),
         "encrypted document: the document uses an external encryption provider"},
        {api_header(0x24, 32, 0x6801, 0x8004, 128), "encrypted document: AES-encrypted .doc files are not supported"},
        {api_header(0, 32, 0x6801, 0x8004, 128), "encrypted document: unknown encryption header"},
        {api_header(0x04, 31, 0x6801, 0x8004, 128), "malformed document: the encryption header has a bad size"},
        {api_header(0x04, 32, 0x660E, 0x8004, 128), "encrypted document: encryption algorithm 0x660E"},
        {api_header(0x04, 32, 0x6801, 0x8003, 128), "encrypted document: hash algorithm 0x8003"},
        {api_header(0x04, 32, 0x6801, 0x8004, 132), "encrypted document: a 132-bit key"},
        {api_header(0x04, 32, 0x6801, 0x8004, 36), "encrypted document: a 36-bit key"},
        {api_header(0x04, 32, 0x6801, 0x8004, 56, 8), "malformed document: the encryption salt has a bad size"},
        {api_header(0x04, 32, 0, 0, 0, 16, 16), "encrypted document: a verifier hash that is not SHA-1"},
        {api_header(0x04, 32, 0, 0, 0), "the password is incorrect"},
    };
    for (const auto& c : cases) EXPECT_EQ(open_error(c.table), c.error);
    auto cut = api_header(0x04, 32, 0, 0, 0);
    // Ten bytes past the header leave the salt size readable but not the data behind it.
    EXPECT_EQ(open_error(std::vector<std::uint8_t>(cut.begin(), cut.begin() + 12 + 32 + 10)),
              "malformed document: the encryption header is truncated");
    // Two bytes cannot hold the 32-bit salt size, and this is reported as a bad size, not as
    // truncation.
    EXPECT_EQ(open_error(std::vector<std::uint8_t>(cut.begin(), cut.begin() + 12 + 32 + 2)),
              "malformed document: the encryption salt has a bad size");
}

}  // namespace
