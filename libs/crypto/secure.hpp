#pragma once
// SecureBytes: the one buffer type for secrets (passwords in UTF-16 form, salts, keys,
// spun hashes, decrypted bytes). Its allocator overwrites every allocation with zeros over
// its whole capacity before giving it back, so a secret is wiped when the buffer is
// destroyed, cleared-and-shrunk or grows into a new allocation, on every path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace quirewell::crypto {

// Overwrites `size` bytes at `p` with zeros in a way the compiler may not drop.
void secure_wipe(void* p, std::size_t size) noexcept;

template <class T>
struct WipeAllocator {
    using value_type = T;
    WipeAllocator() noexcept = default;
    template <class U>
    WipeAllocator(const WipeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        secure_wipe(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipeAllocator<U>&) const noexcept {
        return true;
    }
};

using SecureBytes = std::vector<std::uint8_t, WipeAllocator<std::uint8_t>>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }
inline std::string_view as_text(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

}  // namespace quirewell::crypto
