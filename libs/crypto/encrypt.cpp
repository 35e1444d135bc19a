// Encrypting a package with a password into the compound file of agile encryption:
// AES-256-CBC, SHA-512, 16-byte salts, one password key encryptor, 4096-byte segments and a
// data-integrity HMAC, with fresh random salts and keys on every call.
#include <fmt/core.h>

#include "base/try.hpp"
#include "cfb/cfb.hpp"
#include "crypto/block_keys.hpp"
#include "crypto/crypt.hpp"
#include "crypto/data_spaces.hpp"
#include "crypto/library.hpp"
#include "crypto/password_rules.hpp"
#include "xml/base64.hpp"

namespace quirewell::crypto {

namespace {

// Must equal the segment size in decrypt.cpp, which cuts the stream at the same places to find
// each piece's IV.
constexpr std::size_t kSegment = 4096;
// The descriptor states this choice in literal text (SHA512, hashSize 64), so both must change
// together.
constexpr Hash kHash = Hash::SHA512;

std::unexpected<CryptoError> fail(std::string detail) {
    return std::unexpected(CryptoError::encrypted(std::move(detail)));
}

std::string b64(ByteView b) { return xml::base64::encode(as_text(b)); }

// Encrypts a zero-filled copy of `data`.
CryptoResult<Bytes> seal(ByteView key, ByteView iv, ByteView data) { return cbc_encrypt(key, iv, padded(data)); }

// The two salts go in as they are; the other five values must already be encrypted. All seven have
// the same type, so the compiler won't notice two swapped. Base64 holds no character that XML
// needs escaped, so the values are joined in directly.
std::string descriptor(std::uint32_t spin, ByteView key_salt, ByteView password_salt, ByteView verifier_input,
                       ByteView verifier_value, ByteView key_value, ByteView hmac_key, ByteView hmac_value) {
    // Both keyData and encryptedKey carry these attributes, so they must agree with the lengths
    // used in encrypt_with_spin_count: 16-byte salts and 32-byte (256-bit) keys.
    const std::string params =
        " saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\""
        " cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"";
    const std::string password_ns = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    x += "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" xmlns:p=\"" + password_ns + "\">";
    x += "<keyData" + params + " saltValue=\"" + b64(key_salt) + "\"/>";
    x += "<dataIntegrity encryptedHmacKey=\"" + b64(hmac_key) + "\" encryptedHmacValue=\"" + b64(hmac_value) + "\"/>";
    x += "<keyEncryptors><keyEncryptor uri=\"" + password_ns + "\">";
    x += "<p:encryptedKey spinCount=\"" + std::to_string(spin) + "\"" + params + " saltValue=\"" + b64(password_salt) +
         "\" encryptedVerifierHashInput=\"" + b64(verifier_input) + "\" encryptedVerifierHashValue=\"" +
         b64(verifier_value) + "\" encryptedKeyValue=\"" + b64(key_value) + "\"/>";
    x += "</keyEncryptor></keyEncryptors></encryption>";
    return x;
}

}  // namespace

// A random key encrypts the package, and the password only protects that key. The HMAC needs the
// finished encrypted package, and the descriptor needs every sealed value, which fixes the order
// of the steps.
CryptoResult<Bytes> encrypt_with_spin_count(ByteView package, std::string_view password, std::uint32_t spin_count) {
    if (auto fault = password_fault(password)) return std::unexpected(*fault);
    if (auto missing = library::unusable()) return std::unexpected(*missing);
    // The capped count both spins the hash and goes into the descriptor; with two different counts
    // a reader would derive other keys. A request for 20,000,000 gives 10,000,000 in both places.
    const std::uint32_t spin = std::min(spin_count, kMaxSpinCount);

    auto key_salt = QW_TRY(random(16));
    auto password_salt = QW_TRY(random(16));
    auto intermediate = QW_TRY(random(32));
    auto verifier = QW_TRY(random(16));
    auto integrity_key = QW_TRY(random(64));

    // EncryptedPackage: the size, then each 4096-byte piece zero-filled to whole blocks and
    // encrypted under its own IV.
    if ((package.size() + kSegment - 1) / kSegment > (std::uint64_t{1} << 32))
        return fail("the document is too large to encrypt");
    auto aes = QW_TRY(Aes::new_(intermediate));
    Bytes encrypted;
    // 24 covers the 8 size bytes and up to 15 of fill: 5000 bytes become 8 + 4096 + 912 = 5016.
    encrypted.reserve(package.size() + 24);
    // The true size, low byte first, tells the reader where the fill begins.
    for (int i = 0; i < 8; ++i)
        encrypted.push_back(static_cast<std::uint8_t>(std::uint64_t{package.size()} >> (8 * i)));
    // Numbers start at 0 and enter the IV low byte first, as decrypt rebuilds them.
    std::uint32_t number = 0;
    for (std::size_t off = 0; off < package.size(); off += kSegment, ++number) {
        const ByteView piece = package.subspan(off, std::min(kSegment, package.size() - off));
        const std::array<std::uint8_t, 4> index{
            static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
        const Bytes iv = make_iv(kHash, key_salt, ByteView(index), 16);
        const std::size_t at = encrypted.size();
        const SecureBytes copy = padded(piece);  // wiped as it goes
        encrypted.resize(at + copy.size());
        // The pointer is taken after the resize, which may move the buffer.
        aes.cbc(true, iv, copy, encrypted.data() + at);
    }

    // The password key encryptor.
    const SecureBytes h = iterate(kHash, password_salt, password, spin);
    const Bytes password_iv = make_iv(kHash, password_salt, std::nullopt, 16);
    const SecureBytes k_input = derive_key(kHash, h, block_key::kVerifierHashInput, 32);
    const SecureBytes k_value = derive_key(kHash, h, block_key::kVerifierHashValue, 32);
    const SecureBytes k_key = derive_key(kHash, h, block_key::kKeyValue, 32);
    // The three values share one IV, but each has its own key derived from h.
    auto enc_input = QW_TRY(seal(k_input, password_iv, verifier));
    // decrypt hashes the verifier it recovers and compares the result with this, which is how it
    // tells a wrong password.
    auto enc_value = QW_TRY(seal(k_value, password_iv, kHash.hash({verifier})));
    auto enc_key = QW_TRY(seal(k_key, password_iv, intermediate));

    // Data integrity.
    auto enc_hmac_key =
        QW_TRY(seal(intermediate, make_iv(kHash, key_salt, ByteView(block_key::kHmacKey), 16), integrity_key));
    // Taken over the encrypted bytes, size included, so nothing may be appended to them after
    // this.
    auto hmac = QW_TRY(kHash.hmac(integrity_key, encrypted));
    auto enc_hmac_value =
        QW_TRY(seal(intermediate, make_iv(kHash, key_salt, ByteView(block_key::kHmacValue), 16), hmac));

    const std::string xml =
        descriptor(spin, key_salt, password_salt, enc_input, enc_value, enc_key, enc_hmac_key, enc_hmac_value);
    Bytes info{4, 0, 4, 0, 0x40, 0, 0, 0};
    info.insert(info.end(), xml.begin(), xml.end());

    const Bytes version = data_space_version(), map = data_space_map(), definition = data_space_definition(),
                primary = primary_transform();
    // The \x06 is a literal of its own because a hex escape takes in every hex digit after it and
    // would swallow the D of DataSpaces. Before Primary no split is needed, since P is no hex
    // digit.
    const std::vector<cfb::NewStream> streams{
        {"\x06"
         "DataSpaces/Version",
         version},
        {"\x06"
         "DataSpaces/DataSpaceMap",
         map},
        {"\x06"
         "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
         definition},
        {"\x06"
         "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary",
         primary},
        {"EncryptionInfo", info},
        {"EncryptedPackage", encrypted},
    };
    auto file = cfb::write(streams, 3);
    if (!file) return fail(fmt::format("couldn't write the compound file ({})", file.error().message()));
    return std::move(*file);
}

}  // namespace quirewell::crypto
