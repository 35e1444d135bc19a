#pragma once
// Editable SmartArt diagrams: a layout family, a colour scheme and a flat outline of text items
// with nesting levels, from which the diagram's shapes are derived when it is drawn or saved.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared.hpp"
#include "doc/keywords.hpp"

namespace quirewell::doc::smart_art {

enum class SmartArtLayout : std::uint8_t { basicList, process, cycle, hierarchy, pyramid, radial, matrix, venn };

// Schemes built on the theme's six accent colours, and a colourful one.
enum class SmartArtColors : std::uint8_t { accent1, accent2, accent3, accent4, accent5, accent6, colorful };

// The layout or colour scheme named by a user-facing id: its keyword (for layouts also "list"
// for `basicList`), after trimming white space from both ends and ignoring ASCII letter case.
std::optional<SmartArtLayout> smart_art_layout_from_id(std::string_view id);
std::optional<SmartArtColors> smart_art_colors_from_id(std::string_view id);

struct SmartArtItem {
    std::string text;
    std::uint8_t level = 0;  // 0 = top level; a child of the nearest earlier item one level up

    bool operator==(const SmartArtItem&) const = default;
};

struct SmartArtSpec {
    SmartArtLayout layout = SmartArtLayout::basicList;
    std::vector<SmartArtItem> items;  // outline order
    SmartArtColors colors = SmartArtColors::accent1;

    bool operator==(const SmartArtSpec&) const = default;

    // The description of a newly inserted diagram of this layout.
    static SmartArtSpec sample(SmartArtLayout layout);

    // At most 100 items with clean texts; the first at level 0, each later one at most one level
    // deeper than the one before it and at most at level 7. Items left with empty texts stay.
    void sanitize();
    [[nodiscard]] SmartArtSpec sanitized() && {
        sanitize();
        return std::move(*this);
    }

    // For each item, the index of its parent; absent for top-level items. An item that skips
    // levels gets the deepest earlier item above it.
    std::vector<std::optional<std::size_t>> parents() const;
};

}  // namespace quirewell::doc::smart_art

// A diagram's description holds texts and integers alone, so one held twice equals itself
// without a look at its items.
template <>
inline constexpr bool quirewell::base::equals_itself<quirewell::doc::smart_art::SmartArtSpec> = true;

namespace quirewell::doc::smart_art {

// The cleaned form of one item text: the rule of chart labels (`chart::clean_text`).
std::string clean_text(std::string_view text);

}  // namespace quirewell::doc::smart_art

namespace quirewell::doc {
template <>
struct Keywords<smart_art::SmartArtLayout> {
    static constexpr std::array<std::string_view, 8> names{"basicList", "process", "cycle",  "hierarchy",
                                                           "pyramid",   "radial",  "matrix", "venn"};
};
template <>
struct Keywords<smart_art::SmartArtColors> {
    static constexpr std::array<std::string_view, 7> names{"accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "colorful"};
};
}  // namespace quirewell::doc
