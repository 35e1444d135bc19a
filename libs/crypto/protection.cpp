/*
 * Hashes passwords of editing protection for storage and tests typed ones against what is stored.
 * Writing goes from protection_hash through iterate_appended to Base64 attributes. Testing starts
 * in check_protection_password, which picks the newer or older attribute form, swaps the password
 * for its legacy_key_hex in the older one, and hands over to verify. Both directions share
 * iterate_appended and kMaxSpinCount, so changing either affects hashes already stored in
 * documents.
 */
#include "crypto/protection.hpp"
#include "crypto/crypto_internal.hpp"
#include "crypto/library.hpp"

#include <array>

#include "base/try.hpp"
#include "base/utf16.hpp"
#include "base/white_space.hpp"
#include "crypto/password_rules.hpp"
#include "xml/base64.hpp"

namespace quirewell::crypto {

namespace {

constexpr Hash kWriteHash = Hash::SHA512;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kMaxStoredSalt = 1024;

// The legacy password key tables of ECMA-376.
constexpr std::array<std::uint16_t, 15> kInitialCode{0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                     0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
// Rows are taken from the end: the last password byte uses row 14, so a 3-byte password uses rows
// 12 to 14. Each column belongs to one of the low seven bits of the byte.
constexpr std::uint16_t kEncryptionMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};

// The trimmed value of the first pair named `name`.
std::optional<std::string_view> value_of(const ProtectionAttrs& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return base::trim_white_space(v);
    return std::nullopt;
}

// Decimal digits after at most one "+", fitting 32 bits.
std::optional<std::uint32_t> read_u32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so v is below 2^32 before the next multiplication and the
        // 64-bit value can't overflow, however long the text.
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// Rotates the low 15 bits left by one, bit 14 coming back as bit 0: 0x4001 becomes 0x0003.
std::uint16_t rotate15(std::uint16_t v) { return static_cast<std::uint16_t>(((v >> 14) & 1) | ((v << 1) & 0x7FFF)); }

std::optional<Hash> legacy_hash(std::uint32_t sid) {
    switch (sid) {
    case 4:
        return Hash::SHA1;
    case 12:
        return Hash::SHA256;
    case 13:
        return Hash::SHA384;
    case 14:
        return Hash::SHA512;
    default:
        return std::nullopt;
    }
}

}  // namespace

SecureBytes iterate_appended(Hash kind, ByteView salt, std::string_view password, std::uint32_t spin_count) {
    SecureBytes encoded;
    encoded.reserve(2 * base::utf16::unit_count(password));
    base::utf16::for_each_unit(password, [&](char16_t u) {
        encoded.push_back(static_cast<std::uint8_t>(u & 0xFF));
        encoded.push_back(static_cast<std::uint8_t>(u >> 8));
    });
    const std::size_t size = kind.digest_size();
    SecureBytes buf(size + 4);  // the current hash, then the iterator
    Hasher d(kind);
    d.begin();
    d.add(salt);
    d.add(encoded);
    d.end(buf.data());
    for (std::uint32_t i = 0; i < spin_count; ++i) {
        for (int k = 0; k < 4; ++k) buf[size + k] = static_cast<std::uint8_t>(i >> (8 * k));
        // The hash is written over its own input, so end must come after buf has been added; the
        // four counter bytes behind it are set anew in the next round.
        d.begin();
        d.add(buf);
        d.end(buf.data());
    }
    buf.resize(size);
    return buf;
}

std::uint32_t legacy_key(std::string_view password) {
    SecureBytes bytes;
    bytes.reserve(16);
    bool first = true;
    base::utf16::for_each_unit(password, [&](char16_t u) {
        // Only a byte order mark in first place is dropped; a later 0xFEFF counts as a character.
        if (first && u == 0xFEFF) {
            first = false;
            return;
        }
        first = false;
        // The tables end at 15 bytes, so longer passwords share the key of their first 15 units.
        if (bytes.size() >= 15) return;
        std::uint8_t low = static_cast<std::uint8_t>(u & 0xFF);
        // 0x0141 gives its low byte 0x41, but 0x0100 has a zero low byte and gives 0x01.
        bytes.push_back(low != 0 ? low : static_cast<std::uint8_t>(u >> 8));
    });
    const std::size_t n = bytes.size();
    // Must come before the table lookup, where n - 1 would wrap round.
    if (n == 0) return 0;
    // For "a" (0x61, bits 0, 5 and 6) the key starts at 0xE1F0 and is XORed with 0x1021, 0x2462
    // and 0x48C4 from row 14, giving 0x9D77.
    std::uint16_t key = kInitialCode[n - 1];
    for (std::size_t i = 0; i < n; ++i)
        for (int bit = 0; bit < 7; ++bit)
            if (bytes[i] & (1u << bit)) key ^= kEncryptionMatrix[15 - n + i][bit];
    std::uint16_t verifier = 0;
    // Runs from the last byte to the first, then mixes in the length. For "a", 0x61 rotates to
    // 0xC2, XOR 1 gives 0xC3 and XOR 0xCE4B gives 0xCE88, so the whole key is 0x9D77CE88.
    for (std::size_t i = n; i-- > 0;) verifier = rotate15(verifier) ^ bytes[i];
    verifier = rotate15(verifier) ^ static_cast<std::uint16_t>(n) ^ 0xCE4B;
    return (std::uint32_t{key} << 16) | verifier;
}

SecureBytes legacy_key_hex(std::string_view password) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::uint32_t key = legacy_key(password);
    SecureBytes out;
    out.reserve(8);
    // The key 0x9D77CE88 comes out as "88CE779D".
    for (int k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint8_t>(key >> (8 * k));
        out.push_back(static_cast<std::uint8_t>(kDigits[b >> 4]));
        out.push_back(static_cast<std::uint8_t>(kDigits[b & 15]));
    }
    return out;
}

ProtectionCheck verify(Hash kind, std::optional<std::string_view> hash, std::optional<std::string_view> salt,
                       std::optional<std::string_view> spin, std::string_view password) {
    if (!hash) return ProtectionCheck::Unsupported;
    auto stored = xml::base64::decode(*hash);
    if (!stored) return ProtectionCheck::Unsupported;
    // An absent salt counts as empty and an absent spin count as 0; one that is present but
    // unreadable is refused.
    std::string salt_bytes;
    if (salt) {
        auto s = xml::base64::decode(*salt);
        if (!s) return ProtectionCheck::Unsupported;
        salt_bytes = std::move(*s);
    }
    std::uint32_t spin_count = 0;
    if (spin) {
        auto n = read_u32(*spin);
        if (!n || *n > kMaxSpinCount) return ProtectionCheck::Unsupported;
        spin_count = *n;
    }
    // These bounds come before the hashing, so a stored hash that could never match costs no
    // rounds.
    if (stored->size() != kind.digest_size() || salt_bytes.size() > kMaxStoredSalt) return ProtectionCheck::Unsupported;
    SecureBytes computed = iterate_appended(kind, as_bytes(salt_bytes), password, spin_count);
    return equal_constant_time(computed, as_bytes(*stored)) ? ProtectionCheck::Match : ProtectionCheck::Mismatch;
}

ProtectionCheck check_protection_password(const ProtectionAttrs& attrs, std::string_view password) {
    if (attrs.empty()) return ProtectionCheck::NoHash;
    // The newer form wins when both are stored, and its presence alone decides: a bad algorithm
    // name gives Unsupported with no fall back to w:hash.
    if (value_of(attrs, "w:hashValue")) {
        auto name = value_of(attrs, "w:algorithmName");
        if (!name) return ProtectionCheck::Unsupported;
        auto kind = Hash::parse(*name);
        if (!kind) return ProtectionCheck::Unsupported;
        return verify(*kind, value_of(attrs, "w:hashValue"), value_of(attrs, "w:saltValue"),
                      value_of(attrs, "w:spinCount"), password);
    }
    if (!value_of(attrs, "w:hash")) return ProtectionCheck::NoHash;
    auto cls = value_of(attrs, "w:cryptAlgorithmClass");
    if (cls && *cls != "hash") return ProtectionCheck::Unsupported;
    auto type = value_of(attrs, "w:cryptAlgorithmType");
    if (type && *type != "typeAny") return ProtectionCheck::Unsupported;
    if (value_of(attrs, "w:algIdExt")) return ProtectionCheck::Unsupported;
    auto sid_text = value_of(attrs, "w:cryptAlgorithmSid");
    // A missing, malformed or unlisted number leaves kind empty, so one test below covers all
    // three.
    auto sid = sid_text ? read_u32(*sid_text) : std::nullopt;
    auto kind = sid ? legacy_hash(*sid) : std::nullopt;
    if (!kind) return ProtectionCheck::Unsupported;
    // The eight digits take the place of the password, so iterate_appended hashes them as 16 bytes
    // of UTF-16LE. The buffer must outlive the verify call, which gets only a view of it.
    const SecureBytes legacy = legacy_key_hex(password);
    return verify(*kind, value_of(attrs, "w:hash"), value_of(attrs, "w:salt"), value_of(attrs, "w:cryptSpinCount"),
                  as_text(legacy));
}

CryptoResult<ProtectionAttrs> protection_hash(std::string_view password, std::uint32_t spin_count) {
    if (auto fault = password_fault(password)) return std::unexpected(*fault);
    if (auto missing = library::unusable()) return std::unexpected(*missing);
    // The lowered count is both used and stored; storing the caller's would make later checks
    // fail.
    const std::uint32_t spin = std::min(spin_count, kMaxSpinCount);
    auto salt = QW_TRY(random(kSaltBytes));
    const SecureBytes hash = iterate_appended(kWriteHash, salt, password, spin);
    return ProtectionAttrs{
        {"w:algorithmName", "SHA-512"},
        {"w:hashValue", xml::base64::encode(as_text(hash))},
        {"w:saltValue", xml::base64::encode(as_text(salt))},
        {"w:spinCount", std::to_string(spin)},
    };
}

}  // namespace quirewell::crypto
