#pragma once
// One line of interface text painted or measured in a family at a size, with letter tracking:
// extra space in points after every character.
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "interface/chrome/fonts.hpp"

namespace quirewell::interface::theme {

struct FontId {
    fonts::Family family = fonts::Family::proportional;
    float size = 12.5f;  // points
};

// The point of the text's box placed at the position.
enum class Horizontal { left, centre, right };
enum class Vertical { top, centre, bottom };
struct Anchor {
    Horizontal x = Horizontal::left;
    Vertical y = Vertical::top;
};

// Text in a family at a size with a tracking: what painting and measuring tracked text share.
struct TrackedJob {
    std::string_view text;
    FontId font;
    ImU32 colour = 0;
    float tracking = 0;
};
TrackedJob tracked_job(std::string_view text, FontId font, ImU32 colour, float tracking);

// The font identifier for `size` points in the semibold family.
FontId semibold(float size);

// Paints the line with the anchor's point of its box at `position`; gives the box. A tracking of
// at most 0.000001 points paints plain text.
ImRect paint_text(ImDrawList* painter, Anchor anchor, ImVec2 position, std::string_view text, FontId font, ImU32 colour,
                  float tracking);
// The width of the line in points in the toolkit context `ctx` (the current one when none)
// without painting it; 0 for an empty text.
float text_width(ImGuiContext* ctx, std::string_view text, FontId font, ImU32 colour, float tracking);

}  // namespace quirewell::interface::theme
