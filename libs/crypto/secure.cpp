#include "crypto/secure.hpp"

#include <openssl/crypto.h>

namespace quirewell::crypto {

void secure_wipe(void* p, std::size_t size) noexcept {
    if (p && size) OPENSSL_cleanse(p, size);
}

bool equal_constant_time(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace quirewell::crypto
