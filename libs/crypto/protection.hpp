#pragma once
// Password hashes of editing protection (read only, comments, tracked changes, forms), in
// the attributes of a document's protection settings. The password itself is never kept:
// `protection_hash` stores a salted, spun SHA-512 hash; `check_protection_password` tests
// a typed password against stored attributes in that form or in the older form, which
// hashes the 8 hexadecimal digits of the legacy 32-bit password key instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/error.hpp"
#include "crypto/primitives.hpp"

namespace quirewell::crypto {

// Attribute name and value pairs, names with their "w:" prefix.
using ProtectionAttrs = std::vector<std::pair<std::string, std::string>>;

enum class ProtectionCheck : std::uint8_t {
    NoHash = 0,       // nothing to test: protection ends without a password
    Match = 1,        // the password is right
    Mismatch = 2,     // the password is wrong (or missing)
    Unsupported = 3,  // a stored form, algorithm or value that can't be tested
};

// w:algorithmName "SHA-512", w:hashValue, w:saltValue (16 random bytes) and w:spinCount
// (min(spin_count, 10,000,000)), in that order. Fails for an empty password or one of more
// than 255 characters, and when no random bytes are available.
CryptoResult<ProtectionAttrs> protection_hash(std::string_view password, std::uint32_t spin_count);

// The verdict on `password` against stored attributes (first pair of a name counts, values
// trimmed of white space). Never fails: what can't be used gives Unsupported.
ProtectionCheck check_protection_password(const ProtectionAttrs& attrs, std::string_view password);

// One stored hash tested: Match, Mismatch or Unsupported (a missing or malformed hash, salt
// or spin count, a salt over 1024 bytes, a hash of the wrong length, spin over 10,000,000).
ProtectionCheck verify(Hash kind, std::optional<std::string_view> hash, std::optional<std::string_view> salt,
                       std::optional<std::string_view> spin, std::string_view password);

// H = hash(salt, UTF-16LE password), then spin_count times H = hash(H, i as 4 bytes
// little-endian). No cap here: callers cap or refuse large counts.
SecureBytes iterate_appended(Hash kind, ByteView salt, std::string_view password, std::uint32_t spin_count);

// The legacy 32-bit password key: key word (high 16 bits) and verifier word (low 16 bits).
std::uint32_t legacy_key(std::string_view password);

// The legacy key's four bytes, low byte first, as 8 upper-case hexadecimal digits, in a
// wiped buffer ("00000000" for the empty password).
SecureBytes legacy_key_hex(std::string_view password);

}  // namespace quirewell::crypto
