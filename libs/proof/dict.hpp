#pragma once
// The built-in English word list: every word with its exact hyphenation, decoded once from a
// compiled-in block (front-coded hyphenated lines, raw DEFLATE) and kept front-coded in blocks of
// a few words, so that a lookup finds its block by the blocks' first words and reads at most one
// block.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace detail {
// The LEB128 number at `pos`, which is left after it.
inline std::uint64_t varint(const std::uint8_t* b, std::size_t& pos) {
    std::uint64_t v = b[pos] & 0x7F;
    for (unsigned shift = 7; b[pos++] & 0x80; shift += 7) v |= std::uint64_t{b[pos] & 0x7Fu} << shift;
    return v;
}
}  // namespace detail

class Dictionary {
public:
    static std::expected<Dictionary, std::string> from_bytes(std::span<const std::uint8_t> block);
    // The process-wide list, decoded on first use (empty when decoding failed; logged).
    static const Dictionary& en_us();

    // The break mask of a listed word (exact bytes), or none.
    std::optional<std::uint64_t> get(std::string_view word) const;
    std::size_t size() const { return size_; }
    // The i-th word in byte order and its break mask (each reads up to a block of words).
    std::string word(std::size_t i) const;
    std::uint64_t mask(std::size_t i) const;
    // Calls f(word, mask) for every word in byte order; the word's view lasts for the call.
    template <class F>
    void for_each(F&& f) const {
        std::string w(longest_ + kPad, '\0');
        std::size_t len = 0;
        std::uint64_t m = 0;
        for (std::size_t pos = 0, i = 0; i < size_; ++i) {
            pos = read(pos, i % kBlock == 0, w.data(), len, m);
            f(std::string_view(w.data(), len), m);
        }
    }

private:
    // Words a block holds. Its first word is stored whole (length, bytes, mask); each later one
    // as a head byte (the bytes it shares with the word before in the high four bits, the length
    // of the rest in the low four; 0xF0 and above: both follow as varints), the rest, its mask.
    // Numbers are LEB128 varints.
    static constexpr std::size_t kBlock = 16;
    // A word's rest of up to this many bytes is copied as this many: the records are followed by
    // as many spare bytes, and a word's buffer has as many more than the longest word.
    static constexpr std::size_t kPad = 16;
    // Decodes the record at `pos` over the `len` bytes of `w` (the word before it unless `first`;
    // room for the longest word and kPad bytes more); gives the next record's position.
    std::size_t read(std::size_t pos, bool first, char* w, std::size_t& len, std::uint64_t& m) const {
        const std::uint8_t* b = bytes_.data();
        std::size_t shared = 0, rest = 0;
        if (first) {
            rest = detail::varint(b, pos);
        } else if (const std::uint8_t h = b[pos++]; h < 0xF0) {
            shared = h >> 4;
            rest = h & 0x0F;
        } else {
            shared = detail::varint(b, pos);
            rest = detail::varint(b, pos);
        }
        if (rest <= kPad)
            std::memcpy(w + shared, b + pos, kPad);
        else
            std::memcpy(w + shared, b + pos, rest);
        len = shared + rest;
        pos += rest;
        m = detail::varint(b, pos);
        return pos;
    }

    std::string_view first_word(std::size_t block, std::size_t& after) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> starts_;  // where each block's first record starts
    // The first eight bytes of each block's first word (zeros after a shorter one), big-endian:
    // the search for a block compares these before it reads a word.
    std::vector<std::uint64_t> heads_;
    std::size_t size_ = 0;
    std::size_t longest_ = 0;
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
