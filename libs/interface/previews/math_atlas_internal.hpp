#pragma once
// Steps of the equation thumbnails that only the atlas and its tests use: a thumbnail's key
// and its picture.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/previews/math_atlas.hpp"

namespace quirewell::interface::previews::detail {

// The key a thumbnail is kept under: "math:", the caller's key, then size, box and pixels per
// point ("key:size:WxH:ppp", numbers in their shortest form).
std::string math_key(std::string_view key, float size, float width, float height, float scale);

// `nodes` typeset at `size` points as one centred paragraph of a new document (inline, or as a
// display equation), centred in a `width` × `height` box rendered at `scale` pixels per point
// (each side within 1..16,000), as a white coverage mask: every byte white, alpha the darkness of
// the ink times its opacity. Nothing when the equation cannot be placed or lays out to no page.
std::optional<Image> math_picture(const engine::Session& services_of, const doc::math::Row& nodes, float size,
                                  float width, float height, float scale, bool display);

}  // namespace quirewell::interface::previews::detail
