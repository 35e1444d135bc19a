#pragma once
// The effect menus of ZuvaArt text and of shapes: the preset style gallery, the text fill and
// outline menus, the Shadow, Glow and Reflection sub-menus and the Shape Effects menu. Every
// item is a preset with fixed arguments for its command.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "doc/props/color.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::ribbon::effects {

// The eight ZuvaArt presets in a grid four to a row (cells 40 × 36); a click runs `id` with
// {"style": preset}.
void style_gallery(ZuvaApp& app, std::string_view id);
// "Automatic", "No Fill" and the colour grid for the text fill.
void fill_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors);
// The text outline at the caret (colour and width), none when it has no stroke.
std::optional<doc::wordart::TextOutline> current_outline(const ZuvaApp& app);
// "Automatic", "No Outline", the colour grid (keeping the current width, 0.75 when none), a
// separator and the "Weight" sub-menu.
void outline_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors,
                  const std::optional<doc::wordart::TextOutline>& outline);
// The sub-menus "Shadow", "Glow" and "Reflection" of ZuvaArt text, and "Transform" when `transform`.
void text_effects_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors, bool transform);
// The Shape Effects menu: "Shadow", "Glow" (with the shape's glow size for its colours) and "Soft Edges".
void shape_effects_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors, std::optional<float> glow);

// A size label: the shortest decimal form of `v`, a space and "pt".
std::string points_label(double v);

}  // namespace quirewell::interface::ribbon::effects
