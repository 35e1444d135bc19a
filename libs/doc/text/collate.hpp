#pragma once
// Language-aware ordering of words: a small two-level collation. Each letter has a primary
// weight (its code point times 16, with the letters a language adds slotted into the gaps)
// and a secondary weight for its accent; the lower-cased text breaks remaining ties.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::doc::collate {

// The sort key of a text; keys compare field by field, each lexicographically.
struct SortKey {
    std::vector<uint32_t> primary;
    std::vector<uint16_t> secondary;  // one per primary weight
    std::string text;                 // the lower-cased, composed text, compared byte-wise

    friend auto operator<=>(const SortKey&, const SortKey&) = default;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

// One letter (or letter group) that a language sorts on its own, after `after`.
struct TailorEntry {
    std::string_view text;  // one or more characters, lower case
    uint32_t step;          // 1 to 4: the place among the free weights after `after`
    char32_t after;
    uint16_t secondary;  // the primary weight is after × 16 + step, saturating
};

// The collation element at the front of a text.
struct CollationElem {
    std::vector<uint32_t> weights;  // primary weights (none for a lone combining mark)
    std::string_view source;        // the characters consumed
    uint16_t secondary = 0;
    bool tailored = false;
    std::size_t len = 0;  // bytes of `source`
};

// The language of a locale tag: the text before the first '-' or '_', trimmed and with ASCII
// letters lower-cased; empty for an absent tag.
std::string language(std::optional<std::string_view> tag);

// The tailoring of the tag's language; empty for languages without one.
std::span<const TailorEntry> tailoring(std::optional<std::string_view> tag);

// The text lower-cased (full mapping, no language rules) with basic Latin letters and a
// following combining mark composed.
std::string lower_composed(std::string_view text);

// The first collation element of `text`, or nothing for empty text.
std::optional<CollationElem> next_elem(std::string_view text, std::span<const TailorEntry> tailoring);

SortKey sort_key(std::string_view text, std::optional<std::string_view> tag);

// The letter under which an index or bibliography groups the text ("E" for élan, "Ch" for
// chata in Czech); nothing for empty or blank text.
std::optional<std::string> heading_letter(std::string_view text, std::optional<std::string_view> tag);

}  // namespace quirewell::doc::collate
