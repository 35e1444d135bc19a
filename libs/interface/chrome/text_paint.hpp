#pragma once
// One line of interface text painted or measured in a family at a size, with letter tracking:
// extra space in points after every character.
#include <functional>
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
// The toolkit has no label cut to a width with "…": the interface's cut labels are made here.
// The line as it fits `width` by `measure`: the whole text when it fits, else its longest start,
// cut between characters, that fits with "…" after it (only "…" when no start does).
std::string fit_measured(std::string_view text, float width, const std::function<float(const std::string&)>& measure);
// Slants what the painter was given from vertex `first` on, as italic text is set with the
// interface's upright faces: each point moves right by a fifth of its height above `baseline`.
// The compiled-in faces have no italics, and without it italic interface text would stand upright.
void slant(ImDrawList* painter, int first, float baseline);
// The line as it fits `width` when painted in `font` with `tracking`.
std::string fit_text(std::string_view text, FontId font, float tracking, float width);

}  // namespace quirewell::interface::theme
