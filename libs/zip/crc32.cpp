#include "zip/crc32.hpp"

#include <zlib.h>

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QW_CRC32_FOLD 1
#endif

namespace quirewell::zip {

namespace {

#if QW_CRC32_FOLD

// The CRC register of the reflected polynomial 0x04C11DB7 carried through 128-bit lanes: four
// lanes are folded forward by 512 bits at a time (a carry-less multiply by x^(512±32) mod P each),
// then into one lane, which Barrett reduction takes down to 32 bits. `n` is a multiple of 16, at
// least 64; `crc` is the register before the bytes (not inverted).
// One lane folded forward over the bits the constants in `k` stand for, onto the next 128 bits.
[[gnu::target("pclmul,sse4.1"), gnu::always_inline]] inline __m128i step(__m128i x, __m128i k, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

[[gnu::target("pclmul,sse4.1"), gnu::always_inline]] inline __m128i load(const unsigned char* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

[[gnu::target("pclmul,sse4.1")]] std::uint32_t reduce(__m128i x);

[[gnu::target("pclmul,sse4.1")]] std::uint32_t fold(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    // x^(4*128+32) and x^(4*128-32) mod P, then x^(128+32) and x^(128-32), bit-reflected.
    const __m128i by4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i by1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = step(x0, by4, load(p));
        x1 = step(x1, by4, load(p + 16));
        x2 = step(x2, by4, load(p + 32));
        x3 = step(x3, by4, load(p + 48));
    }
    __m128i x = step(x0, by1, x1);
    x = step(x, by1, x2);
    x = step(x, by1, x3);
    for (; n >= 16; p += 16, n -= 16) x = step(x, by1, load(p));
    return reduce(x);
}

// One lane's 128 bits reduced to the 32-bit register.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t reduce(__m128i x) {
    const __m128i by1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    // 128 bits to 64: the low half times x^(128-32)... folded onto the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, by1, 0x10), _mm_srli_si128(x, 8));
    // 64 bits to 32 (x^64 mod P), then Barrett reduction by P and floor(x^64 / P).
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00), _mm_srli_si128(x, 4));
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

[[gnu::target("vpclmulqdq,avx2"), gnu::always_inline]] inline __m256i wide(const unsigned char* q) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

[[gnu::target("vpclmulqdq,avx2"), gnu::always_inline]] inline __m256i step8(__m256i x, __m256i k, __m256i next) {
    const __m256i lo = _mm256_clmulepi64_epi128(x, k, 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(x, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), next);
}

// The same over 256-bit lanes, two 128-bit lanes each: eight lanes folded forward by 1024 bits at
// a time, twice the bytes per carry-less multiply. `n` is a multiple of 128, at least 128.
[[gnu::target("vpclmulqdq,avx2,pclmul,sse4.1")]] std::uint32_t fold_wide(std::uint32_t crc, const unsigned char* p,
                                                                         std::size_t n) {
    // x^(8*128+32) and x^(8*128-32) mod P, bit-reflected, in both halves.
    const __m256i by8 = _mm256_set_epi64x(0x14a7fe880, 0x1e88ef372, 0x14a7fe880, 0x1e88ef372);
    __m256i x0 = _mm256_xor_si256(wide(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc)));
    __m256i x1 = wide(p + 32), x2 = wide(p + 64), x3 = wide(p + 96);
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128) {
        x0 = step8(x0, by8, wide(p));
        x1 = step8(x1, by8, wide(p + 32));
        x2 = step8(x2, by8, wide(p + 64));
        x3 = step8(x3, by8, wide(p + 96));
    }
    // The eight lanes in text order, each folded onto the next.
    const __m128i by1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i lanes[8] = {_mm256_castsi256_si128(x0), _mm256_extracti128_si256(x0, 1),
                              _mm256_castsi256_si128(x1), _mm256_extracti128_si256(x1, 1),
                              _mm256_castsi256_si128(x2), _mm256_extracti128_si256(x2, 1),
                              _mm256_castsi256_si128(x3), _mm256_extracti128_si256(x3, 1)};
    __m128i x = lanes[0];
    for (int k = 1; k < 8; ++k) x = step(x, by1, lanes[k]);
    return reduce(x);
}

bool can_fold_wide() {
    static const bool ok = __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2") &&
                           __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return ok;
}

bool can_fold() {
    static const bool ok = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return ok;
}

#endif

}  // namespace

std::uint32_t crc32(std::uint32_t crc, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
#if QW_CRC32_FOLD
    if (n >= 1024 && can_fold_wide()) {
        const std::size_t whole = n & ~std::size_t(127);
        crc = ~fold_wide(~crc, p, whole);
        p += whole;
        n -= whole;
    }
    if (n >= 256 && can_fold()) {
        const std::size_t whole = n & ~std::size_t(15);
        crc = ~fold(~crc, p, whole);
        p += whole;
        n -= whole;
    }
#endif
    return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

}  // namespace quirewell::zip
