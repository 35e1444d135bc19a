#pragma once
// DrawingML colours: colour elements with their modifiers, fills taken as one colour, and the
// scheme, preset and system colour names.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "charts/xml.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::drawing_color {

// Whether a qualified name is one of the six DrawingML colour elements.
bool is_color(std::string_view name);
// The colour of a colour element, or of the first colour element among the direct children of
// `el`, with its tint, shade and luminance modifiers applied in order; nothing when there is none
// or its base colour cannot be read. Scheme colours index `theme` (dark 1, light 1, dark 2,
// light 2, accents 1-6, hyperlink, followed hyperlink).
std::optional<doc::props::Rgb> color(const El& el, const std::vector<doc::props::Rgb>& theme);
// The colour that stands for a fill: none for "a:noFill" and "a:blipFill", a gradient's first
// stop, a pattern's foreground (a percentage pattern's mixed into its background by that share),
// else `color` of the element.
std::optional<doc::props::Rgb> paint(const El& el, const std::vector<doc::props::Rgb>& theme);
// The colour of the first solid, gradient or pattern fill among the direct children of shape
// properties; nothing without one.
std::optional<doc::props::Rgb> fill_colour(const El& sp_pr, const std::vector<doc::props::Rgb>& theme);
// The opacity (0 to 1) of a colour element, or of the first colour element among the direct
// children of `el`, from its alpha modifiers; 1 without one.
float alpha(const El& el);
// The gradient of an "a:gradFill": its first ten stops that have a colour, a linear direction
// ("a:lin") or a path with its focus rectangle ("a:path"), whether it turns with the shape;
// nothing when no stop has a colour.
std::optional<doc::fill::Gradient> gradient(const El& grad_fill, const std::vector<doc::props::Rgb>& theme);
// The gradient of shape properties whose fill is a gradient: their first fill element is an
// "a:gradFill"; nothing otherwise.
std::optional<doc::fill::Gradient> fill_gradient(const El& sp_pr, const std::vector<doc::props::Rgb>& theme);
// The index of a scheme colour name in the theme colour list.
std::optional<std::size_t> scheme_slot(std::string_view name);
// A preset colour name of the DrawingML table, matched exactly.
std::optional<doc::props::Rgb> preset_color(std::string_view name);

// Hue, saturation and lightness (0 to 1) to a colour; channels rounded half away from zero.
doc::props::Rgb from_hsl(double h, double s, double l);
// A colour's hue, saturation and lightness.
std::array<double, 3> to_hsl(doc::props::Rgb c);
// The colour with its lightness replaced by `f` of it, limited to 0..1.
template <class F>
doc::props::Rgb adjust_lum(doc::props::Rgb c, F f) {
    auto hsl = to_hsl(c);
    double l = f(hsl[2]);
    return from_hsl(hsl[0], hsl[1], l > 1 ? 1.0 : (l < 0 ? 0.0 : l));
}

}  // namespace quirewell::charts::drawing_color
