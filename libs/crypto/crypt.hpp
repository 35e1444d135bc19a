#pragma once
// Password-encrypted packages: a compound file holding the streams "EncryptionInfo" (how
// the package was encrypted) and "EncryptedPackage" (the encrypted zip bytes), as agile
// encryption defines them.
//
// Opening:
//   if (crypto::is_encrypted(bytes)) {
//       auto zip = crypto::decrypt(bytes, password);   // CryptoResult<SecureBytes>
//       // PasswordRequired without a password, WrongPassword for a wrong one
//       if (zip) Package::open(crypto::as_text(*zip));  // zip bytes are wiped when `zip` goes
//   }
// Saving:
//   auto file = crypto::encrypt_with_spin_count(zip_bytes, password, 100'000);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cfb/cfb.hpp"
#include "crypto/error.hpp"
#include "crypto/primitives.hpp"
#include "crypto/secure.hpp"

namespace quirewell::crypto {

// True when the bytes are a compound file holding both streams; their contents are not
// looked at. Cheap, needs no password, never fails.
bool is_encrypted(ByteView bytes);
inline bool is_encrypted(std::string_view bytes) { return is_encrypted(as_bytes(bytes)); }

// The plain package bytes (exactly the declared size). The whole descriptor is checked
// before the password: with no password a sound file gives PasswordRequired and a faulty
// one its own error. A wrong password gives WrongPassword; a file whose integrity check
// fails after a right password gives the error of `bad()`.
CryptoResult<SecureBytes> decrypt(ByteView bytes, std::optional<std::string_view> password);
inline CryptoResult<SecureBytes> decrypt(std::string_view bytes, std::optional<std::string_view> password) {
    return decrypt(as_bytes(bytes), password);
}

// The stream at `path` of an open compound file, at most `limit` bytes (Limit error above).
CryptoResult<Bytes> stream(const cfb::File& file, std::string_view path, std::size_t limit);

// "the document is damaged (its integrity check failed)"
CryptoError bad();

// The bytes of an encrypted file holding `package`, protected by `password` (1 to 255
// characters), with AES-256, SHA-512, fresh random salts and keys, the password hash spun
// min(spin_count, 10,000,000) times and a data-integrity HMAC.
CryptoResult<Bytes> encrypt_with_spin_count(ByteView package, std::string_view password, std::uint32_t spin_count);
inline CryptoResult<Bytes> encrypt_with_spin_count(std::string_view package, std::string_view password,
                                                   std::uint32_t spin_count) {
    return encrypt_with_spin_count(as_bytes(package), password, spin_count);
}

}  // namespace quirewell::crypto
