#pragma once
// Steps of the font-name previews that only the previews themselves and their tests use: the
// coverage mask of an entry's picture and how many pictures are kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/previews/font_previews.hpp"

namespace quirewell::interface::font_previews::detail {

// The image as white with the ink as coverage (dark pixels opaque, light or empty ones clear), in
// place: the entry tints it with the text colour.
void coverage_mask(Image& image);
// How many entry pictures the current toolkit context keeps.
std::size_t kept_count();

}  // namespace quirewell::interface::font_previews::detail
