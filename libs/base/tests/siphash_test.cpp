/*
 * Checks the hash against known results, then checks that a message fed in pieces hashes as it
 * does in one call. `counting` builds most of the messages: byte i holds i, so the length alone
 * fixes the content.
 */
#include "base/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell::base;

namespace {

std::string counting(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// The reference vectors published with SipHash-2-4: key 00..0f, message 00..(n-1).
TEST(SipHash, MatchesTheReferenceVectorsOf24) {
    // The key's bytes are read as two little-endian words: byte 00 is the lowest of the first
    // word, 08 the lowest of the second.
    const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    struct Case {
        size_t len;
        uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL}, {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(siphash(2, 4, key, counting(c.len).data(), c.len), c.hash) << "length " << c.len;
}

// SipHash-1-3 with the zero key, as CPython 3.11 computes it for bytes objects
// (PYTHONHASHSEED=0 zeroes its key).
TEST(SipHash, MatchesAnIndependentSipHash13WithTheZeroKey) {
    // SipHash takes eight bytes at a time: 7 stays short of a block, 8 fills one exactly, 15
    // leaves seven over and 64 leaves none.
    struct Case {
        std::string bytes;
        uint64_t hash;
    } cases[] = {
        {"a", 0x407448d2b89b1813ULL},
        {"abc", 0xc03bc3a0042630f2ULL},
        {counting(7), 0x2f098ab0c751325aULL},
        {counting(8), 0xead411e67ebe2eeaULL},
        {counting(15), 0xf30eb725bb91c9eaULL},
        {counting(64), 0x75e05fd5bbc870c6ULL},
        {"The quick brown fox jumps over the lazy dog", 0x8df676d3d00c451eULL},
    };
    for (const auto& c : cases) EXPECT_EQ(siphash13({}, c.bytes), c.hash) << "length " << c.bytes.size();
}

TEST(SipHash, IncrementalHashingEqualsOneCall) {
    const std::string text = counting(100);
    const SipKey key{1, 2};
    for (size_t split1 = 0; split1 <= 20; ++split1) {
        // Starting at `split1` makes the middle piece empty at first. With splits 5 and 11, the
        // middle piece's first three bytes complete a block begun by the first piece and its other
        // three wait for the last.
        for (size_t split2 = split1; split2 <= 40; split2 += 3) {
            SipHasher13 h(key);
            // The piece is a temporary that dies with this statement, so the hasher cannot keep
            // referring to it.
            h.write(text.substr(0, split1));
            h.write(text.substr(split1, split2 - split1));
            h.write(text.substr(split2));
            ASSERT_EQ(h.finish(), siphash13(key, text)) << split1 << "," << split2;
        }
    }
}

}  // namespace
