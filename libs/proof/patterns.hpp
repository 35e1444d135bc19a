#pragma once
// Liang's hyphenation patterns, the pattern method of TeX: letters map to 6-bit codes, so that a
// pattern of up to 20 letters and its length pack into one 128-bit key of a hash table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/siphash.hpp"

namespace quirewell::proof {

// The multiplicative hash of the pattern table and of the affix dictionary's stems. As the
// table's hash, a pattern key adds its low 64 bits, then its high 64 bits.
struct FxHasher {
    std::uint64_t h = 0;
    void add(std::uint64_t w) { h = (((h << 5) | (h >> 59)) ^ w) * 0x517cc1b727220a95ULL; }
    std::size_t operator()(unsigned __int128 key) const noexcept {
        FxHasher f;
        f.add(static_cast<std::uint64_t>(key));
        f.add(static_cast<std::uint64_t>(key >> 64));
        return f.h;
    }
};

class Patterns {
public:
    static Patterns parse(std::string_view text);
    static const Patterns& it();
    static const Patterns& pl();
    static const Patterns& pt();
    static const Patterns& en_us();

    void insert(std::string_view pattern);
    void insert_exception(std::string_view word);
    // For a word of n characters, n + 1 values (the gap after the first k characters); none when
    // a character has no code.
    std::optional<std::vector<std::uint8_t>> values(std::u32string_view word) const;
    static std::vector<std::size_t> points(const std::vector<std::uint8_t>& values, std::size_t n);
    const std::vector<std::size_t>* exception(std::string_view word) const;

    // The letter code of each ASCII character (0: none); the full stop, the word edge, is 1.
    std::array<std::uint8_t, 128> ascii_codes{};
    // The codes of the characters above U+007F, in order of first appearance.
    std::vector<std::pair<char32_t, std::uint8_t>> other_codes;
    // The code the next new letter receives.
    std::uint8_t next_code = 2;
    // Each pattern's value bytes: one more than its letters, which its key counts.
    std::unordered_map<unsigned __int128, std::vector<std::uint8_t>, FxHasher> table;
    // Each exception word (lower case) with its break positions.
    std::unordered_map<std::string, std::vector<std::size_t>, base::RandomlyKeyedHash> exceptions;
    // The letters of the longest pattern stored.
    std::size_t max_len = 0;

    Patterns() { ascii_codes['.'] = 1; }

private:
    std::optional<std::uint8_t> code_of(char32_t c) const;
};

}  // namespace quirewell::proof
