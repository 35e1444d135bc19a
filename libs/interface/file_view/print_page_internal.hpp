#pragma once
// Steps of the print page's preview that only the page and its tests use: the image and scale
// of a preview page and the zoom controls' values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "interface/file_view/print_page.hpp"

namespace quirewell::interface::print_page::detail {

// The render scale and image size of a preview page: `density` pixels per point, the page
// displayed `shown_width` points wide, images at most `max_texture` pixels a side.
struct PreviewImage {
    double scale = 1;
    uint32_t width = 1, height = 1;
};
PreviewImage preview_image(float page_width, float page_height, float shown_width, float density, uint32_t max_texture);

// The preview's screen points per page point: `zoom` × 4/3, else the page fitted into the space.
float preview_scale(std::optional<float> zoom, float space_width, float space_height, float page_width,
                    float page_height);
// The zoom Zoom In (+1) or Zoom Out (-1) sets from the effective zoom `z`.
float stepped_zoom(float z, int direction);
// The zoom slider's width, given the width `left` in the navigation row once One Page, the
// percentage and Zoom In are placed: that less Zoom Out's 26 points, twice the horizontal item
// spacing `spacing` and 12 points, at most 110; none (no slider) below 40.
std::optional<float> zoom_slider_width(float left, float spacing);

}  // namespace quirewell::interface::print_page::detail
