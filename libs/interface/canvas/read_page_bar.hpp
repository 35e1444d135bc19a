#pragma once
// The read-mode page bar the canvas shows with the pages laid side by side: Previous, the page
// counter, Next and "Edit Document", which goes back to Print Layout.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "interface/forward.hpp"

namespace quirewell::interface {

namespace chrome {

// The canvas's horizontal read-mode scrolling, in pixels.
struct ReadScroll {
    float offset = 0;
    float max_offset = 0;
    std::size_t pages = 0;
    std::optional<std::size_t> target;  // the page the canvas scrolls to next
};

// Draws the bar in one row; its buttons move `scroll.target` or leave read mode. Answers what it
// drew, for scripts: "previous", "next" and "edit" each with its screen `rect` and `enabled`, and
// the counter's `text` with its `rect`.
nlohmann::json read_page_bar(canvas::CanvasContext& ctx, ReadScroll& scroll, float page_width, float scale,
                             std::size_t current, std::size_t count);

}  // namespace chrome
}  // namespace quirewell::interface
