#pragma once
// The building blocks of password-based agile encryption: the hash choice, AES, the spun
// password hash, key and initialization-vector derivation, CBC on whole blocks, and secure
// random bytes. Pure functions over byte strings; nothing is kept between calls.
//
// Everything derived from a password comes back in SecureBytes (wiped on release).
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "crypto/error.hpp"
#include "crypto/secure.hpp"

namespace quirewell::crypto {

using Bytes = std::vector<std::uint8_t>;

// The hash functions of agile encryption and of the protection hashes.
class Hash {
public:
    enum Kind : std::uint8_t { SHA1 = 0, SHA256 = 1, SHA384 = 2, SHA512 = 3 };

    constexpr Hash(Kind k) : kind(k) {}  // NOLINT: implicit by design

    // "SHA1", "SHA256", "SHA384", "SHA512" after upper-casing a-z and removing every "-"
    // ("sha-512", "SHA-5-12"); anything else (no trimming) gives none.
    static std::optional<Hash> parse(std::string_view name);

    // Digest sizes 20, 32, 48, 64; the one table every length check compares against.
    static constexpr std::array<std::size_t, 4> kDigestSize{20, 32, 48, 64};
    std::size_t digest_size() const { return kDigestSize[kind]; }

    // The digest of the pieces concatenated in order.
    SecureBytes hash(std::initializer_list<ByteView> pieces) const;

    // HMAC (RFC 2104) under `key`, of any length (the empty key included). Never fails.
    CryptoResult<SecureBytes> hmac(ByteView key, ByteView data) const;

    bool operator==(const Hash&) const = default;

    Kind kind;
};

// AES keyed for 128, 192 or 256 bits; transforms single 16-byte blocks.
class Aes {
public:
    // A key of 16, 24 or 32 bytes; other lengths fail with "unsupported AES key length N bits".
    static CryptoResult<Aes> new_(ByteView key);

    // CBC over whole blocks (the data length a multiple of 16, the IV 16 bytes; checked by
    // the free functions below).
    void cbc(bool encrypt, ByteView iv, ByteView in, std::uint8_t* out) const;

private:
    explicit Aes(SecureBytes key) : key_(std::move(key)) {}
    SecureBytes key_;
};

// Spin counts above this are capped (encryption) or refused (stored descriptors and hashes).
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;

// The password hash of agile encryption: H = hash(salt, UTF-16LE password), then for
// i < min(spin, 10,000,000): H = hash(i as 4 bytes little-endian, H).
SecureBytes iterate(Hash hash, ByteView salt, std::string_view password, std::uint32_t spin_count);

// hash(iterated, block key), padded with 0x36 bytes or cut to `key_length`.
SecureBytes derive_key(Hash hash, ByteView iterated, ByteView block_key, std::size_t key_length);

// hash(salt, block key), or the salt itself without a block key; padded with 0x36 bytes
// or cut to `block_size`.
Bytes make_iv(Hash hash, ByteView salt, std::optional<ByteView> block_key, std::size_t block_size);

// AES-CBC without padding. Checks in order: the key length (Aes::new_), the data a whole
// number of blocks ("encrypted data isn't a whole number of blocks"), the IV 16 bytes
// ("bad initialization vector").
CryptoResult<SecureBytes> cbc_decrypt(ByteView key, ByteView iv, ByteView data);

// The mirror of cbc_decrypt; checks the key, then the IV, then the data length.
CryptoResult<Bytes> cbc_encrypt(ByteView key, ByteView iv, ByteView data);

// The SHA-1 compression (FIPS 180-4, 6.1.2) of one 64-byte block into the five working words
// `state`: the step a piecewise SHA-1 that keeps its own buffer and padding calls per block.
// Works on the caller's memory alone (no buffer, no context, no library to load).
void sha1_block(std::array<std::uint32_t, 5>& state, const std::uint8_t* block) noexcept;

// A copy of `data` followed by zero bytes up to the next multiple of 16.
SecureBytes padded(ByteView data);

// `count` bytes from the operating system's entropy source, or "no secure random numbers
// available (…)".
CryptoResult<SecureBytes> random(std::size_t count);

}  // namespace quirewell::crypto
