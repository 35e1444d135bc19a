#pragma once
// The options of one layout: the view, the widths of the screen views, the outline view, and
// the switches for hidden text, deletions, balloons, proofing, field codes and digits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace quirewell::layout {

enum class ViewMode : std::uint8_t { print, web, draft, read, outline };

// Digit shapes: `system` is resolved from the locale before layout sees it.
enum class NumeralMode : std::uint8_t { arabic, hindi, context, system };

// "arabic", "hindi", "context", "system" in any ASCII case; nothing otherwise.
std::optional<NumeralMode> parse_numeral_mode(std::string_view text);
// `system` by the locale's language (Arabic-script languages give `hindi`); others unchanged.
NumeralMode resolve_numeral_mode(NumeralMode mode, std::optional<std::string_view> locale);

struct OutlineView {
    std::set<std::size_t> collapsed;  // body block indices of collapsed headings
    std::uint8_t show_level = 0;
    bool first_line_only = false;
    bool hide_formatting = false;
    bool operator==(const OutlineView&) const = default;
};

struct LayoutOptions {
    std::optional<float> read_spacing;
    std::optional<OutlineView> outline;
    std::array<bool, 4> proof_flags{true, true, true, true};  // grammar, upper case, numbers, addresses
    float width = 0;
    float height = 0;
    bool hidden_text = false;
    bool hide_deleted = false;
    bool screen_balloons = false;
    bool proofing = false;
    bool margin_balloons = false;
    bool field_codes = false;
    NumeralMode numerals = NumeralMode::arabic;
    ViewMode mode = ViewMode::print;

    bool operator==(const LayoutOptions&) const = default;
};

}  // namespace quirewell::layout
