#pragma once
// Line-break opportunities and hyphenation points of a paragraph: UAX #14 over the text that
// is shown, with paths and "and/or" kept together, Myanmar syllable breaks and the East Asian
// line rules; hyphenation after soft hyphens and, when the document hyphenates, at the points
// the proofing core gives.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/para/proofing.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// The paragraph text without its left-out ranges, with the way back to paragraph offsets.
class ShownText {
public:
    ShownText(std::string_view text, std::span<const ByteRange> left_out);
    std::string_view text() const { return mapped_ ? std::string_view(own_) : text_; }
    // The paragraph offset of a shown offset; none when the shown offset ends no kept character.
    std::optional<std::size_t> to_para(std::size_t shown) const;

private:
    std::string_view text_;
    std::string own_;
    bool mapped_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> map_;  // (shown end, paragraph end) per kept character
};

// UAX #14 opportunities of a text as layout keeps them: allowed breaks, and mandatory breaks
// before the end; an opportunity between "/" and a letter or digit is dropped. A quotation mark
// that is not an opening one (such as '"'), spaces and an opening bracket break before the
// bracket, as Unicode 15.1 changed the rule (ICU 72 still keeps them together).
std::vector<std::size_t> uax14_breaks(std::string_view text);

// Whether a character after "/" keeps the slash's word together: an ASCII letter or digit, an
// alphabetic character from U+00AA on, or a numeric one from U+00B2 on.
bool joins_after_slash(char32_t c);

// The break list of shown text: `uax14_breaks`, Myanmar syllable breaks, East Asian rules.
std::vector<std::size_t> break_positions(std::string_view shown, bool kinsoku, bool zuva_wrap);

// Sets every cluster's `break_after` (Tab and Object clusters always break); `left_out` is the
// layout's text left out of its lines.
void set_break_flags(std::span<Cluster> clusters, std::span<const ByteRange> left_out, std::string_view text,
                     bool kinsoku, bool zuva_wrap);

// The clusters after which a line may break with a hyphen: after soft hyphens and, when
// `automatic`, at the proofing core's points of each eligible word; sets their `break_after`.
std::vector<std::uint32_t> hyphenation_points(std::span<Cluster> clusters, std::span<const ByteRange> left_out,
                                              std::string_view text, std::span<const ProofRun> runs, bool automatic,
                                              bool hyphenate_caps);

}  // namespace quirewell::layout::para
