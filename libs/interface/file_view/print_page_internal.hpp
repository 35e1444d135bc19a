#pragma once
// Steps of the print page's preview that only the page and its tests use: what the page keeps in
// the toolkit's memory, the image and scale of a preview page and the zoom controls' values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "interface/file_view/print_page.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::print_page::detail {

// Kept under "print_page_layout": the print layout and the edit generation it was laid out for.
struct PrintLayout {
    uint64_t generation = 0;
    std::shared_ptr<const layout::DocLayout> layout;
};
// Kept under "print_page_texture": the preview image of one page and the key it was made for.
struct PreviewKey {
    uint64_t generation = 0;
    std::size_t page = 0;
    uint32_t width = 0;    // displayed page width in points, truncated
    uint32_t density = 0;  // pixels per point × 100, truncated
    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};
struct PreviewTexture {
    PreviewKey key;
    uint64_t texture = 0;
};
ImGuiID layout_id();
ImGuiID texture_id();
// A number of the key as a whole number: the fraction dropped, negative values (and not a number)
// 0, values beyond the range the largest.
uint32_t whole_points(float v);
// The key of the preview image: the display width in points, the pixels per point × 100.
PreviewKey preview_key(uint64_t generation, std::size_t page, float shown_width, float density_x100);

// Documents whose body has fewer blocks (paragraphs and tables) than this are laid out for the
// preview inside the frame.
inline constexpr std::size_t kInFrameBlocks = 400;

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
// percentage and Zoom In are placed: that less Zoom Out's 26 points, twice the narrowest width
// `min_control` of an interactive control and 12 points, at most 110; none (no slider) below 40.
std::optional<float> zoom_slider_width(float left, float min_control);

}  // namespace quirewell::interface::print_page::detail
