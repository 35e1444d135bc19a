/*
 * Implements digests, AES-CBC and key derivation on top of libcrypto, plus a self-contained SHA-1
 * block step and random bytes from the system. A password goes through iterate, derive_key turns
 * the result into a key, and make_iv supplies the vector for the CBC functions. Unusable keys,
 * vectors and data lengths come back as a CryptoError from the CBC functions, while an unusable
 * library is fatal through library::need, so a caller that wants to report that must ask
 * library::unusable first. A Hasher runs begin, add, end, and may then begin again.
 */
#include "crypto/primitives.hpp"
#include "crypto/crypto_internal.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fmt/core.h>
#include <unistd.h>

#include "base/panic.hpp"
#include "base/try.hpp"
#include "base/utf16.hpp"
#include "crypto/library.hpp"

namespace quirewell::crypto {

namespace {

// Indexed by Hash::Kind, so the order must follow that enum and Hash::kDigestSize.
constexpr const char* kMdNames[4] = {"SHA1", "SHA256", "SHA384", "SHA512"};

const library::Functions& lib() { return library::need(); }

const EVP_CIPHER* cipher_for(std::size_t key_bytes) {
    const library::Functions& f = lib();
    switch (key_bytes) {
    case 16:
        return f.EVP_aes_128_cbc();
    case 24:
        return f.EVP_aes_192_cbc();
    // Stands for 32 bytes: Aes::new_ lets no length through but 16, 24 and 32.
    default:
        return f.EVP_aes_256_cbc();
    }
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { lib().EVP_CIPHER_CTX_free(c); }  // also wipes the key schedule
};

void run_cipher(const EVP_CIPHER* cipher, bool encrypt, const std::uint8_t* key, const std::uint8_t* iv,
                const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (n == 0) return;
    const library::Functions& f = lib();
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(f.EVP_CIPHER_CTX_new());
    QW_ASSERT(ctx, "out of memory for a cipher context");
    QW_ASSERT(f.EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1, "AES init failed");
    // Must be off: with padding on, decryption holds back the last block and encryption would want
    // a final call to add one. Without it each update returns as many bytes as it took, which the
    // length check below relies on.
    f.EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // EVP takes int lengths: go in pieces well below INT_MAX.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    // A full piece is a multiple of 16, so each update sees whole blocks, and the context carries
    // the chaining value from one piece to the next.
    for (std::size_t done = 0; done < n;) {
        std::size_t take = std::min(kPiece, n - done);
        int len = 0;
        QW_ASSERT(f.EVP_CipherUpdate(ctx.get(), out + done, &len, in + done, static_cast<int>(take)) == 1,
                  "AES update failed");
        QW_ASSERT(static_cast<std::size_t>(len) == take, "AES produced an unexpected length");
        done += take;
    }
}

std::unexpected<CryptoError> encrypted(std::string detail) {
    return std::unexpected(CryptoError::encrypted(std::move(detail)));
}

// The 0x36-padded or cut copy of `v`.
template <class Buf>
Buf fit(ByteView v, std::size_t size) {
    // Fills with 0x36 first and then copies over the front, so a short input keeps the filler at
    // its end and a long one is cut.
    Buf out(size, 0x36);
    std::memcpy(out.data(), v.data(), std::min(size, v.size()));
    return out;
}

}  // namespace

struct Hasher::Impl {
    const library::Functions& lib;
    EVP_MD* md;
    EVP_MD_CTX* ctx;
};

// Fetches the digest once and keeps it, so that iterate can restart the same context for each
// round without another lookup by name.
Hasher::Hasher(Hash h) {
    const library::Functions& f = lib();
    impl_ = new Impl{f, f.EVP_MD_fetch(nullptr, kMdNames[h.kind], nullptr), f.EVP_MD_CTX_new()};
    QW_ASSERT(impl_->md && impl_->ctx, "the SHA digests are not available");
}

Hasher::~Hasher() {
    impl_->lib.EVP_MD_CTX_free(impl_->ctx);
    impl_->lib.EVP_MD_free(impl_->md);
    delete impl_;
}

void Hasher::begin() {
    QW_ASSERT(impl_->lib.EVP_DigestInit_ex2(impl_->ctx, impl_->md, nullptr) == 1, "digest init failed");
}

// An empty piece adds nothing to the digest, so it is skipped and its possibly null pointer never
// reaches the library.
void Hasher::add(ByteView piece) {
    if (!piece.empty())
        QW_ASSERT(impl_->lib.EVP_DigestUpdate(impl_->ctx, piece.data(), piece.size()) == 1, "digest update failed");
}

// out must have room for the whole digest, up to 64 bytes for SHA512. The context needs begin
// before it is used again.
void Hasher::end(std::uint8_t* out) {
    QW_ASSERT(impl_->lib.EVP_DigestFinal_ex(impl_->ctx, out, nullptr) == 1, "digest final failed");
}

std::optional<Hash> Hash::parse(std::string_view name) {
    std::string n;
    n.reserve(name.size());
    for (char c : name) {
        if (c == '-') continue;
        n.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    for (std::uint8_t k = 0; k < 4; ++k)
        if (n == kMdNames[k]) return Hash(static_cast<Kind>(k));
    return std::nullopt;
}

SecureBytes Hash::hash(std::initializer_list<ByteView> pieces) const {
    Hasher d(*this);
    d.begin();
    for (ByteView p : pieces) d.add(p);
    SecureBytes out(digest_size());
    d.end(out.data());
    return out;
}

void sha1_block(std::array<std::uint32_t, 5>& state, const std::uint8_t* block) noexcept {
    const auto rol = [](std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); };
    // The 16 big-endian words of the block are stretched to 80, each new word mixing four earlier
    // ones and rotating by one bit.
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
               std::uint32_t{block[4 * t + 2]} << 8 | std::uint32_t{block[4 * t + 3]};
    for (int t = 16; t < 80; ++t) w[t] = rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t next = rol(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = next;
    }
    // Adds the result to the incoming state, which chains the blocks: the caller passes the same
    // state for each block in order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    // The schedule is derived from the block, which may hold key material.
    secure_wipe(w, sizeof w);
}

CryptoResult<SecureBytes> Hash::hmac(ByteView key, ByteView data) const {
    static const std::uint8_t kNone = 0;
    SecureBytes out(digest_size());
    unsigned int len = 0;
    // A null key pointer means "keep the previous key" to OpenSSL: pass a real one when empty.
    const std::uint8_t* k = key.empty() ? &kNone : key.data();
    const std::uint8_t* in = data.empty() ? &kNone : data.data();
    const library::Functions& f = lib();
    // The one-shot HMAC takes an int key length, unlike the data length. The digest is looked up
    // by name here because no Hasher is involved.
    QW_ASSERT(f.HMAC(f.EVP_get_digestbyname(kMdNames[kind]), k, static_cast<int>(key.size()), in, data.size(),
                     out.data(), &len) != nullptr &&
                  len == out.size(),
              "HMAC failed");
    return out;
}

CryptoResult<Aes> Aes::new_(ByteView key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        return encrypted(fmt::format("unsupported AES key length {} bits", key.size() * 8));
    return Aes(secure_copy(key));
}

void Aes::cbc(bool encrypt, ByteView iv, ByteView in, std::uint8_t* out) const {
    // Callers must have checked both sizes already; cbc_decrypt and cbc_encrypt do so and return
    // an error, whereas here a mismatch is fatal. out needs room for in.size() bytes.
    QW_ASSERT(iv.size() == 16 && in.size() % 16 == 0, "CBC needs a 16-byte IV and whole blocks");
    run_cipher(cipher_for(key_.size()), encrypt, key_.data(), iv.data(), in.data(), in.size(), out);
}

SecureBytes iterate(Hash hash, ByteView salt, std::string_view password, std::uint32_t spin_count) {
    SecureBytes encoded;
    // Two bytes per UTF-16 unit, reserved up front so that growing the buffer doesn't copy the
    // password around in memory.
    encoded.reserve(2 * base::utf16::unit_count(password));
    base::utf16::for_each_unit(password, [&](char16_t u) {
        encoded.push_back(static_cast<std::uint8_t>(u & 0xFF));
        encoded.push_back(static_cast<std::uint8_t>(u >> 8));
    });
    const std::size_t size = hash.digest_size();
    // One buffer: 4 bytes of iterator followed by the current hash.
    SecureBytes buf(4 + size);
    Hasher d(hash);
    d.begin();
    d.add(salt);
    d.add(encoded);
    // The digest lands behind the four counter bytes, so each round hashes the buffer as it stands
    // and writes the new digest over the old. This works because add has consumed the input before
    // end writes.
    d.end(buf.data() + 4);
    const std::uint32_t rounds = std::min(spin_count, kMaxSpinCount);
    for (std::uint32_t i = 0; i < rounds; ++i) {
        // Lowest byte first: round 258 is written as 02 01 00 00. The count starts at 0, and a
        // spin count of 0 returns the initial salted hash.
        buf[0] = static_cast<std::uint8_t>(i);
        buf[1] = static_cast<std::uint8_t>(i >> 8);
        buf[2] = static_cast<std::uint8_t>(i >> 16);
        buf[3] = static_cast<std::uint8_t>(i >> 24);
        d.begin();
        d.add(buf);
        d.end(buf.data() + 4);
    }
    return SecureBytes(buf.begin() + 4, buf.end());
}

// A SHA1 digest of 20 bytes stretched to a 32-byte key ends in twelve 0x36 bytes; a SHA512 digest
// cut to 16 bytes keeps its first 16.
SecureBytes derive_key(Hash hash, ByteView iterated, ByteView block_key, std::size_t key_length) {
    SecureBytes k = hash.hash({iterated, block_key});
    return fit<SecureBytes>(k, key_length);
}

Bytes make_iv(Hash hash, ByteView salt, std::optional<ByteView> block_key, std::size_t block_size) {
    // No block key is different from an empty one: an empty view still goes through the hash
    // below, while none uses the salt directly.
    if (!block_key) return fit<Bytes>(salt, block_size);
    SecureBytes v = hash.hash({salt, *block_key});
    return fit<Bytes>(v, block_size);
}

CryptoResult<SecureBytes> cbc_decrypt(ByteView key, ByteView iv, ByteView data) {
    auto aes = QW_TRY(Aes::new_(key));
    if (data.size() % 16 != 0) return encrypted("encrypted data isn't a whole number of blocks");
    if (iv.size() != 16) return encrypted("bad initialization vector");
    SecureBytes out(data.size());
    aes.cbc(false, iv, data, out.data());
    return out;
}

CryptoResult<Bytes> cbc_encrypt(ByteView key, ByteView iv, ByteView data) {
    auto aes = QW_TRY(Aes::new_(key));
    if (iv.size() != 16) return encrypted("bad initialization vector");
    if (data.size() % 16 != 0) return encrypted("encrypted data isn't a whole number of blocks");
    Bytes out(data.size());
    aes.cbc(true, iv, data, out.data());
    return out;
}

SecureBytes padded(ByteView data) {
    // Rounds up to whole blocks: 17 bytes become 32, 16 stay 16 and 0 stay 0. The original length
    // isn't recorded, so the caller must keep it to drop the zeros later.
    SecureBytes out((data.size() + 15) / 16 * 16, 0);
    if (!data.empty()) std::memcpy(out.data(), data.data(), data.size());
    return out;
}

CryptoResult<SecureBytes> random(std::size_t count) {
    SecureBytes out(count, 0);
    for (std::size_t done = 0; done < count;) {
        // getentropy refuses requests over 256 bytes, so 600 bytes are drawn as 256, 256 and 88.
        // If one draw fails, the bytes gathered so far are discarded with the buffer.
        std::size_t take = std::min<std::size_t>(256, count - done);
        if (getentropy(out.data() + done, take) != 0)
            return encrypted(fmt::format("no secure random numbers available ({})", std::strerror(errno)));
        done += take;
    }
    return out;
}

}  // namespace quirewell::crypto
