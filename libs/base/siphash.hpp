#pragma once
// SipHash with a 128-bit key and 64-bit output. `siphash13` (one compression round, three
// finalisation rounds) is the one the system uses; `siphash` takes any numbers of rounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quirewell::base {

struct SipKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};

uint64_t siphash(int c_rounds, int d_rounds, SipKey key, const void* data, std::size_t len);

inline uint64_t siphash13(SipKey key, std::string_view bytes) { return siphash(1, 3, key, bytes.data(), bytes.size()); }

// Incremental SipHash-1-3, for hashing a value piece by piece; equal to one call over the
// concatenated bytes.
class SipHasher13 {
public:
    explicit SipHasher13(SipKey key = {});
    void write(const void* data, std::size_t len);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    uint64_t finish() const;

private:
    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;      // pending bytes, little-endian
    std::size_t ntail_ = 0;  // how many bytes in tail_
    std::size_t length_ = 0;
};

// The general hash of texts in hash tables: SipHash-1-3 under a key drawn at random for each
// table, so that no set of words chosen in advance collides in every run.
SipKey random_sip_key();
struct RandomlyKeyedHash {
    SipKey key = random_sip_key();
    std::size_t operator()(std::string_view s) const noexcept { return siphash13(key, s); }
};

}  // namespace quirewell::base
