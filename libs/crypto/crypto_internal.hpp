#pragma once
// Steps the encryption library's own files share; not for use outside it.
#include <cstdint>

#include "crypto/primitives.hpp"

namespace quirewell::crypto {

inline SecureBytes secure_copy(ByteView b) { return SecureBytes(b.begin(), b.end()); }

// Compares two byte strings over their whole length without stopping at the first
// difference; false when the lengths differ.
bool equal_constant_time(ByteView a, ByteView b) noexcept;

// A digest computed piece by piece, reusable for many digests (cheaper than Hash::hash in
// long loops).
class Hasher {
public:
    explicit Hasher(Hash h);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void begin();
    void add(ByteView piece);
    // Writes digest_size() bytes to `out` (which may overlap what was added).
    void end(std::uint8_t* out);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace quirewell::crypto
