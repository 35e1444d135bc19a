#include "base/siphash.hpp"

#include <bit>
#include <cstring>
#include <random>

namespace quirewell::base {
namespace {

struct State {
    uint64_t v0, v1, v2, v3;

    explicit State(SipKey k)
        : v0(k.k0 ^ 0x736f6d6570736575ULL),
          v1(k.k1 ^ 0x646f72616e646f6dULL),
          v2(k.k0 ^ 0x6c7967656e657261ULL),
          v3(k.k1 ^ 0x7465646279746573ULL) {}

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void compress(uint64_t m, int c) {
        v3 ^= m;
        for (int i = 0; i < c; ++i) round();
        v0 ^= m;
    }
    uint64_t finish(uint64_t last, int c, int d) {
        compress(last, c);
        v2 ^= 0xff;
        for (int i = 0; i < d; ++i) round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

uint64_t load_le(const unsigned char* p, std::size_t n) {
    uint64_t m = 0;
    for (std::size_t i = 0; i < n; ++i) m |= uint64_t(p[i]) << (8 * i);
    return m;
}

// Eight bytes as a little-endian word.
uint64_t load_word(const unsigned char* p) {
    uint64_t m;
    std::memcpy(&m, p, 8);
    if constexpr (std::endian::native == std::endian::big) m = std::byteswap(m);
    return m;
}

}  // namespace

uint64_t siphash(int c, int d, SipKey key, const void* data, std::size_t len) {
    State s(key);
    auto* p = static_cast<const unsigned char*>(data);
    std::size_t whole = len & ~std::size_t(7);
    for (std::size_t i = 0; i < whole; i += 8) s.compress(load_word(p + i), c);
    uint64_t last = load_le(p + whole, len - whole) | (uint64_t(len & 0xff) << 56);
    return s.finish(last, c, d);
}

SipHasher13::SipHasher13(SipKey key) {
    State s(key);
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHasher13::write(const void* data, std::size_t len) {
    auto* p = static_cast<const unsigned char*>(data);
    length_ += len;
    State s{SipKey{}};
    s.v0 = v0_;
    s.v1 = v1_;
    s.v2 = v2_;
    s.v3 = v3_;
    // Bytes into the pending word, compressed once it is whole: each time either the word is
    // whole or the data is used up.
    auto pend = [&] {
        const std::size_t take = std::min(len, 8 - ntail_);
        tail_ |= load_le(p, take) << (8 * ntail_);
        ntail_ += take;
        p += take;
        len -= take;
        if (ntail_ == 8) {
            s.compress(tail_, 1);
            tail_ = 0;
            ntail_ = 0;
        }
    };
    // Bytes that complete a pending word, then whole words straight from the data, then the rest.
    if (ntail_ > 0) pend();
    for (; len >= 8; p += 8, len -= 8) s.compress(load_word(p), 1);
    if (len > 0) pend();
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

uint64_t SipHasher13::finish() const {
    State s{SipKey{}};
    s.v0 = v0_;
    s.v1 = v1_;
    s.v2 = v2_;
    s.v3 = v3_;
    return s.finish(tail_ | (uint64_t(length_ & 0xff) << 56), 1, 3);
}

// Each thread draws its first key from the system's entropy and steps it for every later table.
SipKey random_sip_key() {
    thread_local SipKey next = [] {
        std::random_device rd;
        return SipKey{(std::uint64_t(rd()) << 32) | rd(), (std::uint64_t(rd()) << 32) | rd()};
    }();
    SipKey k = next;
    ++next.k0;
    return k;
}

}  // namespace quirewell::base
