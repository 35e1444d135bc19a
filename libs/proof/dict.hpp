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
    std::size_t size() const { return short_masks_.size(); }
    std::string_view word(std::size_t i) const {
        const std::size_t from = start(i);
        return std::string_view(text_).substr(from, start(i + 1) - from);
    }
    std::uint64_t mask(std::size_t i) const;

private:
    // Where each word's letters start, as the start of its run of kRun words and two bytes from
    // there; the masks in two bytes, those with a break after 16 letters or more (a few dozen
    // words) beside them by word. Four-byte starts and eight-byte masks held 1.3 MB more of the
    // English list's 3.3 MB (166,493 words).
    static constexpr std::size_t kRun = 64;
    std::size_t start(std::size_t i) const { return run_starts_[i / kRun] + starts_[i]; }
    std::string text_;
    std::vector<std::uint32_t> run_starts_;
    std::vector<std::uint16_t> starts_;  // one more than there are words: the end of the last
    std::vector<std::uint16_t> short_masks_;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> long_masks_;  // by word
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
