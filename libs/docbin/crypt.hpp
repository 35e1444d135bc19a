#pragma once
// The encryption of legacy documents: XOR obfuscation, RC4 and RC4 CryptoAPI. The password is
// checked against the encryption header (or, for XOR, the verifier in the main stream's
// header), and the streams are then decrypted in place.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "crypto/secure.hpp"
#include "docbin/bytes.hpp"
#include "docbin/error.hpp"

namespace quirewell::docbin::crypt {

struct Rc4 {
    explicit Rc4(ByteView key);
    void apply(std::span<std::uint8_t> bytes);
    ~Rc4();

    std::array<std::uint8_t, 256> state{};  // a permutation of 0 to 255
    std::uint8_t i = 0, j = 0;
};

std::array<std::uint8_t, 16> md5(ByteView bytes);
std::array<std::uint8_t, 20> sha1(std::initializer_list<ByteView> pieces);

struct Cipher {
    bool xor_form = false;
    std::array<std::uint8_t, 16> xor_array{};
    crypto::SecureBytes key;
    std::size_t key_len = 16;
    std::size_t header_len = 0;
    bool crypto_api = false;

    static std::expected<Cipher, DocbinError> open(std::uint16_t flags, std::uint32_t lkey, ByteView table,
                                                   std::string_view password);
    static std::expected<Cipher, DocbinError> open_crypto_api(ByteView table, std::string_view password);
    crypto::SecureBytes block_key(std::uint32_t block) const;
    void decrypt(std::span<std::uint8_t> stream, std::size_t clear) const;
    ~Cipher();
};

std::vector<crypto::SecureBytes> xor_candidates(std::string_view password);
std::uint32_t xor_verifier(ByteView candidate);

}  // namespace quirewell::docbin::crypt
