#pragma once
// Steps of the quick-style strip that only the galleries and their tests use: its entries and
// its paging.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/previews/galleries.hpp"

namespace quirewell::interface::previews::detail {

// A gallery entry: the style id and the name shown (a built-in style's name translated).
struct GalleryItem {
    std::string id, name;
    bool operator==(const GalleryItem&) const = default;
};
// The styles of the quick-style strip in their order.
std::vector<GalleryItem> quick_styles(const doc::styles::StyleSheet& styles);

// The strip's paging: the first tile shown at most the last entry (0 for an empty list); the
// arrows move by a strip of six, up to 0 and down to the last entry.
inline constexpr std::size_t kStripTiles = 6;
std::size_t strip_first(std::size_t stored, std::size_t count);
std::size_t strip_up(std::size_t first);
std::size_t strip_down(std::size_t first, std::size_t count);

}  // namespace quirewell::interface::previews::detail
