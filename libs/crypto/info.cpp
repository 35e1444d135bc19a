/*
 * Reads an EncryptionInfo stream in two stages: a binary version header, then the XML descriptor
 * behind it. The version decides whether reading goes on; after that parse_info puts keyData and
 * the password entry through the same params checks and decodes the encrypted values with
 * b64_attr. The first failure ends the work and comes back as a CryptoError, without a partial
 * Info. Decoded bytes are copied into the Info, so the result doesn't depend on the XML tree,
 * which is local to the call.
 */
#include "crypto/info.hpp"

#include <fmt/core.h>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "xml/base64.hpp"

namespace quirewell::crypto {

namespace {

std::unexpected<CryptoError> fail(std::string detail) {
    return std::unexpected(CryptoError::encrypted(std::move(detail)));
}

// A number of decimal digits after one optional "+", surrounding Unicode white space
// ignored; none when anything else stands there or it exceeds `max`.
std::optional<std::uint64_t> read_count(std::string_view text, std::uint64_t max) {
    text = base::trim_white_space(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Refuses an empty value, blanks alone and a lone "+", which the loop below would otherwise
    // read as 0.
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so v * 10 + d can't wrap or pass max. With max 4294967295 and
        // v 429496729, digit 6 gives a limit of 429496728 and is refused, while digit 5 gives
        // 429496729 and passes. max must be at least 9, or max - d would wrap.
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// A missing attribute and an unreadable one end in the same error: both an absent keyBits and
// "12x" give "bad keyBits".
CryptoResult<std::uint64_t> count_attr(const xml::El& el, std::string_view name) {
    auto v = el.attr(name);
    auto n = v ? read_count(*v, UINT64_MAX) : std::nullopt;
    if (!n) return fail(fmt::format("bad {}", name));
    return *n;
}

// Looks at direct children and compares local names without checking the namespace; the first
// match wins. The pointer refers into el's tree, so that tree must outlive it.
const xml::El* first_child(const xml::El& el, std::string_view local) {
    for (const xml::El* c : el.els())
        if (c->local() == local) return c;
    return nullptr;
}

}  // namespace

CryptoResult<Bytes> b64_attr(const xml::El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return fail(fmt::format("{} is missing", name));
    std::string compact;
    compact.reserve(v->size());
    for (char c : *v)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') compact.push_back(c);
    auto bytes = xml::base64::decode(compact);
    if (!bytes) return fail(fmt::format("{} isn't valid base64", name));
    return Bytes(bytes->begin(), bytes->end());
}

CryptoResult<Params> params(const xml::El& el) {
    Params p;
    std::string_view cipher = el.attr("cipherAlgorithm").value_or("");
    // Setting bit 0x20 lower-cases an ASCII letter, so "AES" and "aes" both match. The size test
    // comes first to keep the indexing in range. The chaining name, by contrast, must match
    // exactly.
    if (cipher.size() != 3 || (cipher[0] | 0x20) != 'a' || (cipher[1] | 0x20) != 'e' || (cipher[2] | 0x20) != 's')
        return fail(fmt::format("the {} cipher isn't supported", base::utf8::debug_quoted(cipher)));
    std::string_view chaining = el.attr("cipherChaining").value_or("");
    if (chaining != "ChainingModeCBC")
        return fail(fmt::format("the {} chaining mode isn't supported", base::utf8::debug_quoted(chaining)));
    std::string_view hash_name = el.attr("hashAlgorithm").value_or("");
    auto hash = Hash::parse(hash_name);
    if (!hash) return fail(fmt::format("the {} hash algorithm isn't supported", base::utf8::debug_quoted(hash_name)));
    p.hash = *hash;
    auto hash_size = QW_TRY(count_attr(el, "hashSize"));
    // The hash alone fixes the digest size, so the attribute is a cross-check: SHA512 with a
    // hashSize of 32 is refused.
    if (hash_size != hash->digest_size()) return fail("hashSize doesn't match the hash algorithm");
    auto block = QW_TRY(count_attr(el, "blockSize"));
    if (block != 16) return fail(fmt::format("AES needs a block size of 16, not {}", block));
    p.block_size = 16;
    auto bits = QW_TRY(count_attr(el, "keyBits"));
    if (bits != 128 && bits != 192 && bits != 256) return fail(fmt::format("unsupported AES key size {}", bits));
    p.key_length = bits / 8;
    auto salt = QW_TRY(b64_attr(el, "saltValue"));
    p.salt = std::move(salt);
    auto salt_size = QW_TRY(count_attr(el, "saltSize"));
    if (salt_size == 0 || salt_size != p.salt.size()) return fail("the salt doesn't match saltSize");
    p.salt_size = p.salt.size();
    return p;
}

CryptoResult<Info> parse_info(ByteView bytes) {
    if (bytes.size() < 4) return fail("EncryptionInfo is truncated");
    // Both numbers are 16-bit little-endian: 04 00 04 00 reads as 4.4, the one version that passes
    // the three tests below. The two recognized schemes are tested first so that they get their
    // own message, not "unknown encryption version".
    const unsigned major = bytes[0] | (bytes[1] << 8);
    const unsigned minor = bytes[2] | (bytes[3] << 8);
    if (minor == 2 && (major == 2 || major == 3 || major == 4))
        return fail("this file uses Standard encryption (Office 2007), which Velmarrow Dore can't open yet");
    if (minor == 3 && (major == 3 || major == 4))
        return fail("this file uses extensible encryption, which Velmarrow Dore can't open");
    if (!(major == 4 && minor == 4)) return fail(fmt::format("unknown encryption version {}.{}", major, minor));

    // The XML starts at offset 8; the four bytes after the version aren't examined. The size test
    // keeps subspan from starting past the end of a 4 to 7 byte stream, which hands the parser
    // empty text instead.
    auto root = QW_TRY(xml::parse_ns(as_text(bytes.size() > 8 ? bytes.subspan(8) : ByteView{})));
    if (root.local() != "encryption") return fail("EncryptionInfo has no <encryption> element");

    Info info;
    const xml::El* key_data = first_child(root, "keyData");
    if (!key_data) return fail("EncryptionInfo has no keyData");
    auto kd = QW_TRY(params(*key_data));
    info.key_data = std::move(kd);

    // The element may be absent, leaving integrity empty, but once present it must carry both
    // attributes.
    if (const xml::El* integrity = first_child(root, "dataIntegrity")) {
        auto key = QW_TRY(b64_attr(*integrity, "encryptedHmacKey"));
        auto value = QW_TRY(b64_attr(*integrity, "encryptedHmacValue"));
        info.integrity = Integrity{std::move(key), std::move(value)};
    }

    const xml::El* encryptors = first_child(root, "keyEncryptors");
    if (!encryptors) return fail("EncryptionInfo has no keyEncryptors");
    const xml::El* entry = nullptr;
    // Takes the first encryptedKey that has a spinCount, which is what marks a password entry
    // here. The inner break leaves one keyEncryptor, so the test after it is needed to end the
    // outer loop too.
    for (const xml::El* ke : encryptors->els()) {
        if (ke->local() != "keyEncryptor") continue;
        for (const xml::El* ek : ke->els())
            if (ek->local() == "encryptedKey" && ek->attr("spinCount")) {
                entry = ek;
                break;
            }
        if (entry) break;
    }
    if (!entry) return fail("this file isn't protected with a password (only certificate encryption is listed)");
    auto pw = QW_TRY(params(*entry));
    info.password = std::move(pw);

    const std::string_view spin_text = *entry->attr("spinCount");
    // The two limits give different errors: 5000000000 doesn't fit 32 bits and is a "bad
    // spinCount", while 20000000 fits but is over the allowed maximum.
    auto spin = read_count(spin_text, UINT32_MAX);
    if (!spin) return fail("bad spinCount");
    // The count as the file writes it, sign, zeros and spaces included, so it can be found there.
    if (*spin > kMaxSpinCount) return fail(fmt::format("spinCount {} is over the allowed maximum", spin_text));
    info.spin_count = static_cast<std::uint32_t>(*spin);

    for (auto [name, out] : {std::pair{"encryptedVerifierHashInput", &info.encrypted_verifier_hash_input},
                             std::pair{"encryptedVerifierHashValue", &info.encrypted_verifier_hash_value},
                             std::pair{"encryptedKeyValue", &info.encrypted_key_value}}) {
        auto v = QW_TRY(b64_attr(*entry, name));
        *out = std::move(v);
    }
    return info;
}

}  // namespace quirewell::crypto
