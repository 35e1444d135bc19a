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

namespace quirewell::proof {

// The multiplicative hash of the pattern table and of the affix dictionary's stems.
struct FxHasher {
    std::uint64_t h = 0;
    void add(std::uint64_t w) { h = (((h << 5) | (h >> 59)) ^ w) * 0x517cc1b727220a95ULL; }
};
std::uint64_t fx_hash_bytes(std::string_view s);

using PatternKey = unsigned __int128;
// A pattern key as the table holds it: its two halves, so that a table entry needs no 16-byte
// alignment. The hash adds the low half, then the high half.
struct PatternKeyHalves {
    std::uint64_t low = 0, high = 0;
    PatternKeyHalves() = default;
    explicit PatternKeyHalves(PatternKey k)
        : low(static_cast<std::uint64_t>(k)), high(static_cast<std::uint64_t>(k >> 64)) {}
    bool operator==(const PatternKeyHalves&) const = default;
};
struct PatternKeyHalvesHash {
    std::size_t operator()(const PatternKeyHalves& k) const noexcept {
        FxHasher f;
        f.add(k.low);
        f.add(k.high);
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

    std::size_t pattern_count() const { return table.size(); }
    std::size_t exception_count() const { return exceptions.size(); }

    // The letter code of each ASCII character (0: none); the full stop, the word edge, is 1.
    std::array<std::uint8_t, 128> ascii_codes{};
    // The codes of the characters above U+007F, in order of first appearance.
    std::vector<std::pair<char32_t, std::uint8_t>> other_codes;
    // The code the next new letter receives.
    std::uint8_t next_code = 2;
    // Each pattern's value bytes: one more than its letters, which its key counts.
    std::unordered_map<PatternKeyHalves, std::vector<std::uint8_t>, PatternKeyHalvesHash> table;
    // Each exception word (lower case) with its break positions.
    std::unordered_map<std::string, std::vector<std::size_t>> exceptions;
    // The letters of the longest pattern stored.
    std::size_t max_len = 0;

    Patterns() { ascii_codes['.'] = 1; }

private:
    std::optional<std::uint8_t> code_of(char32_t c) const;
};

}  // namespace quirewell::proof
