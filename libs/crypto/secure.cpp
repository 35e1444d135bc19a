#include "crypto/secure.hpp"
#include "crypto/crypto_internal.hpp"

#include <string.h>

namespace quirewell::crypto {

void secure_wipe(void* p, std::size_t size) noexcept {
    if (p && size) ::explicit_bzero(p, size);
}

bool equal_constant_time(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size()) return false;
    // Every byte is looked at, whatever the first difference: the differences are gathered, and
    // through a volatile, so that the compiler cannot stop at the first one.
    volatile std::uint8_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ = static_cast<std::uint8_t>(differ | (a[i] ^ b[i]));
    return differ == 0;
}

}  // namespace quirewell::crypto
