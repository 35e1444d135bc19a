#pragma once
// The input the picture fuzz targets share: the bytes stored as a document's picture, drawn
// 40 × 30 pt with a crop taken from the last byte and turned 30° for odd lengths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/draw_internal.hpp"

namespace quirewell::fuzzing {

inline layout::display::DrawList picture_draws(doc::Document& document, const uint8_t* data, size_t size) {
    document.media["p"] = std::vector<std::uint8_t>(data, data + size);
    const float crop = size ? float(data[size - 1]) / 300.0f : 0.0f;
    layout::display::DrawList inner{layout::display::Image{"p", "", {2, 3, 40, 30}, {crop, 0, crop, 0.1f}, 0.8f}};
    layout::display::DrawList draws;
    layout::display::spun(layout::display::raw_spin(size % 2 ? 30.0f : 0.0f), {2, 3, 40, 30}, std::move(inner), draws);
    return draws;
}

}  // namespace quirewell::fuzzing
