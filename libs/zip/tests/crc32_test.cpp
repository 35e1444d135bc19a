/*
 * Checks the library's `crc32` against zlib's `crc32_z` as the reference, on fixed inputs and on
 * pseudo-random bytes of many lengths.
 */
#include "zip/crc32.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

using quirewell::zip::crc32;

namespace {

std::uint32_t zlib_crc(std::uint32_t crc, const std::string& s) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

TEST(Crc32, KnownValues) {
    // zlib's own `crc32` takes three arguments, so these two-argument calls reach the library's.
    // No input leaves the starting value as it was.
    EXPECT_EQ(crc32(0, ""), 0u);
    // The standard check value of CRC-32.
    EXPECT_EQ(crc32(0, "123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(0, std::string(1000, 'a')), zlib_crc(0, std::string(1000, 'a')));
}

// Every length around the folded paths' block sizes (16, 64 and 128, the 256- and 1024-byte
// thresholds), whole or continued from an earlier CRC, gives zlib's value.
TEST(Crc32, AgreesWithZlibAtEveryLengthAndStart) {
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 rng(20);
    for (std::size_t len : {0u,    1u,    15u,   16u,   17u,   63u,   64u,   65u,          127u,   128u,  129u,
                            255u,  256u,  257u,  271u,  320u,  1000u, 1023u, 1024u,        1025u,  1151u, 1152u,
                            1167u, 1200u, 2048u, 2049u, 4096u, 4111u, 8191u, 65536u + 77u, 100003u}) {
        std::string s(len, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        const std::uint32_t start = rng();
        EXPECT_EQ(crc32(0, s), zlib_crc(0, s)) << len;
        // `start` is an arbitrary 32-bit value.
        EXPECT_EQ(crc32(start, s), zlib_crc(start, s)) << len;
        // Splitting at a third makes the second call start at varied offsets: 1024 splits into 341
        // and 683 bytes. For lengths 0 and 1 the head is empty.
        const std::string head = s.substr(0, len / 3);
        EXPECT_EQ(crc32(crc32(0, head), std::string_view(s).substr(head.size())), zlib_crc(0, s)) << len;
    }
}

}  // namespace
