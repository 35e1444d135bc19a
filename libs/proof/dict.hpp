#pragma once
// The built-in English word list: every word with its exact hyphenation, decoded once from a
// compiled-in block (front-coded hyphenated lines, raw DEFLATE) into one text buffer with two
// flat index lists.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::proof {

// The letters of a hyphenated line and its break mask: bit i is set when the line has a hyphen
// after i letters (0 < i < 64).
std::pair<std::string, std::uint64_t> parse_hyphenated(std::string_view line);

class Dictionary {
public:
    static std::expected<Dictionary, std::string> from_bytes(std::span<const std::uint8_t> block);
    // The process-wide list, decoded on first use (empty when decoding failed; logged).
    static const Dictionary& en_us();

    // The break mask of a listed word (exact bytes), or none.
    std::optional<std::uint64_t> get(std::string_view word) const;
    std::size_t size() const { return masks.size(); }
    std::string_view word(std::size_t i) const { return std::string_view(text).substr(ends[i], ends[i + 1] - ends[i]); }
    std::uint64_t mask(std::size_t i) const { return masks[i]; }

    // The bare words one after another, in list order.
    std::string text;
    // 0, then where each word ends in `text`: one more than there are words (none in an empty
    // list).
    std::vector<std::uint32_t> ends;
    // Each word's breaks: bit i is set when it may break before its character i.
    std::vector<std::uint64_t> masks;
};

// The compiled-in blocks and texts.
namespace data {
std::span<const std::uint8_t> en_us_words();
std::string_view patterns_en_us();
std::string_view patterns_it();
std::string_view patterns_pl();
std::string_view patterns_pt();
std::string_view en_supplement();
std::string_view ru_supplement();
}  // namespace data

}  // namespace quirewell::proof
