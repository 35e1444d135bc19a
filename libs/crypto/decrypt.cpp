// Decrypting password-protected packages.
#include <fmt/core.h>

#include "base/try.hpp"
#include "crypto/block_keys.hpp"
#include "crypto/crypt.hpp"
#include "crypto/crypto_internal.hpp"
#include "crypto/info.hpp"
#include "crypto/library.hpp"

namespace quirewell::crypto {

namespace {

// Must equal the segment size in encrypt.cpp, since each segment is decrypted on its own, under an
// IV made from its number.
constexpr std::size_t kSegment = 4096;
// The largest EncryptionInfo stream read.
constexpr std::size_t kMaxInfoStream = 1'048'576;

std::unexpected<CryptoError> fail(std::string detail) {
    return std::unexpected(CryptoError::encrypted(std::move(detail)));
}

std::array<std::uint8_t, 4> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace

bool is_encrypted(ByteView bytes) {
    if (!cfb::has_signature(bytes)) return false;
    auto file = cfb::File::open(bytes);
    return file && file->is_stream("/EncryptionInfo") && file->is_stream("/EncryptedPackage");
}

CryptoError bad() { return CryptoError::encrypted("the document is damaged (its integrity check failed)"); }

// Asks for the size before reading, so a stream over the limit is refused before its bytes are
// requested. The path goes to the file as given; only the error texts drop the leading slashes.
CryptoResult<Bytes> stream(const cfb::File& file, std::string_view path, std::size_t limit) {
    std::string_view name = path;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    auto size = file.stream_size(path);
    if (!size) return fail(fmt::format("can't read {} ({})", name, size.error().message()));
    if (*size > limit) return std::unexpected(CryptoError::limit(fmt::format("{} is too large", name)));
    auto bytes = file.read(path);
    if (!bytes) return fail(fmt::format("can't read {} ({})", name, bytes.error().message()));
    return std::move(*bytes);
}

CryptoResult<SecureBytes> decrypt(ByteView bytes, std::optional<std::string_view> password) {
    // Opening.
    auto file = cfb::File::open(bytes);
    if (!file) return fail(fmt::format("not a readable compound file ({})", file.error().message()));
    auto info_bytes = QW_TRY(stream(*file, "/EncryptionInfo", kMaxInfoStream));
    // A stream can't hold more than the file around it, so the file's own size is the limit.
    auto package = QW_TRY(stream(*file, "/EncryptedPackage", bytes.size()));
    auto parsed = QW_TRY(parse_info(info_bytes));
    const Info& info = parsed;
    const Params& entry = info.password;
    const Params& kd = info.key_data;

    // Password check.
    if (!password) return std::unexpected(CryptoError::password_required());
    if (auto missing = library::unusable()) return std::unexpected(*missing);
    // The slow spin runs once; k1, k2 and k3 all come from its result h and differ only in their
    // block key.
    SecureBytes h = iterate(entry.hash, entry.salt, *password, info.spin_count);
    SecureBytes k1 = derive_key(entry.hash, h, block_key::kVerifierHashInput, entry.key_length);
    SecureBytes k2 = derive_key(entry.hash, h, block_key::kVerifierHashValue, entry.key_length);
    Bytes iv = make_iv(entry.hash, entry.salt, std::nullopt, entry.block_size);
    // The file carries a verifier and the verifier's hash, both encrypted. Decrypting both and
    // hashing the first again shows whether the password is right, before the package's key is
    // touched.
    auto verifier_input = QW_TRY(cbc_decrypt(k1, iv, info.encrypted_verifier_hash_input));
    if (verifier_input.size() < entry.salt_size) return fail("the password verifier is too short");
    auto verifier_hash = QW_TRY(cbc_decrypt(k2, iv, info.encrypted_verifier_hash_value));
    const std::size_t entry_digest = entry.hash.digest_size();
    if (verifier_hash.size() < entry_digest) return fail("the password verifier hash is too short");
    // Decrypted values come in whole cipher blocks and may end in fill, so only the salt's length
    // is hashed and only the digest's length compared.
    SecureBytes computed = entry.hash.hash({ByteView(verifier_input).first(entry.salt_size)});
    if (!equal_constant_time(computed, ByteView(verifier_hash).first(entry_digest)))
        return std::unexpected(CryptoError::wrong_password());

    // Secret key.
    SecureBytes k3 = derive_key(entry.hash, h, block_key::kKeyValue, entry.key_length);
    // The password only unwraps this key; the package and the integrity values are encrypted with
    // the key itself.
    auto intermediate = QW_TRY(cbc_decrypt(k3, iv, info.encrypted_key_value));
    if (intermediate.size() < kd.key_length) return fail("the encrypted key is too short");
    SecureBytes secret(intermediate.begin(), intermediate.begin() + static_cast<std::ptrdiff_t>(kd.key_length));

    // Integrity, over the whole stream as read, before any segment is decrypted.
    if (info.integrity) {
        const std::size_t digest = kd.hash.digest_size();
        Bytes iv_k = make_iv(kd.hash, kd.salt, ByteView(block_key::kHmacKey), kd.block_size);
        auto hmac_key = QW_TRY(cbc_decrypt(secret, iv_k, info.integrity->encrypted_hmac_key));
        if (hmac_key.size() > digest) hmac_key.resize(digest);
        Bytes iv_v = make_iv(kd.hash, kd.salt, ByteView(block_key::kHmacValue), kd.block_size);
        auto hmac_value = QW_TRY(cbc_decrypt(secret, iv_v, info.integrity->encrypted_hmac_value));
        if (hmac_value.size() < digest) return fail("the integrity check value is too short");
        // The HMAC covers the stream with the 8-byte size in front, so a changed size is caught
        // too.
        auto mac = QW_TRY(kd.hash.hmac(hmac_key, package));
        if (!equal_constant_time(mac, ByteView(hmac_value).first(digest))) return std::unexpected(bad());
    }

    // Package.
    const ByteView pkg = package;
    if (pkg.size() < 8) return fail("the encrypted package is truncated");
    std::uint64_t declared = 0;
    // The size is stored low byte first: hex 88 13 and six zeros give 0x1388, which is 5000.
    for (int i = 7; i >= 0; --i) declared = (declared << 8) | pkg[static_cast<std::size_t>(i)];
    const std::uint64_t body = pkg.size() - 8;
    // The second test keeps the sum declared + 15 below from wrapping.
    if (declared > body || declared > UINT64_MAX - 15) return fail("the encrypted package is truncated");
    // A declared size of 5000 rounds up to 5008, read as one segment of 4096 bytes and one of 912.
    const std::uint64_t rounded = (declared + 15) / 16 * 16;
    if (rounded > body) return fail("the encrypted package is truncated");
    // The segment number is 32 bits wide; past 2^32 segments it would start again at 0 and repeat
    // IVs.
    if ((rounded + kSegment - 1) / kSegment > std::uint64_t{1} << 32) return fail("the encrypted package is too large");

    auto aes = QW_TRY(Aes::new_(secret));
    SecureBytes out;
    out.reserve(rounded);
    // cbc writes through a plain pointer, so the buffer needs its full size before the loop.
    out.resize(rounded);
    const ByteView cipher = pkg.subspan(8, rounded);
    std::uint32_t number = 0;
    for (std::size_t off = 0; off < rounded; off += kSegment, ++number) {
        const std::size_t n = std::min<std::size_t>(kSegment, rounded - off);
        auto index = le32(number);
        Bytes seg_iv = make_iv(kd.hash, kd.salt, ByteView(index), kd.block_size);
        aes.cbc(false, seg_iv, cipher.subspan(off, n), out.data() + off);
    }
    // Cuts the fill of the last block, 8 bytes for a size of 5000. A declared size of 0 skips the
    // loop and gives no bytes.
    out.resize(declared);
    return out;
}

}  // namespace quirewell::crypto
