#pragma once
// Reading the EncryptionInfo stream of an encrypted package: a version header and an XML
// descriptor of the cipher, hash, salts and encrypted keys. Only agile encryption (version
// 4.4) unlocked by a password is accepted; every value the decryption relies on is checked
// here, before any password hashing starts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "crypto/error.hpp"
#include "crypto/primitives.hpp"
#include "xml/tree.hpp"

namespace quirewell::crypto {

// The cipher parameters of `keyData` or of the password key encryptor.
struct Params {
    Bytes salt;
    std::size_t salt_size = 0;   // equals salt.size(), never 0
    std::size_t block_size = 0;  // always 16
    std::size_t key_length = 0;  // bytes: 16, 24 or 32
    Hash hash = Hash::SHA1;
};

// The optional data-integrity pair.
struct Integrity {
    Bytes encrypted_hmac_key;
    Bytes encrypted_hmac_value;
};

struct Info {
    Params key_data;               // protects the package itself
    Params password;               // the password key encryptor
    std::uint32_t spin_count = 0;  // at most 10,000,000
    Bytes encrypted_verifier_hash_input;
    Bytes encrypted_verifier_hash_value;
    Bytes encrypted_key_value;
    std::optional<Integrity> integrity;
};

// The descriptor of an EncryptionInfo stream, or the reason it can't be used.
CryptoResult<Info> parse_info(ByteView bytes);

// The eight cipher attributes of an element.
CryptoResult<Params> params(const xml::El& el);

// The attribute decoded from Base64 (ASCII white space anywhere ignored).
CryptoResult<Bytes> b64_attr(const xml::El& el, std::string_view name);

}  // namespace quirewell::crypto
