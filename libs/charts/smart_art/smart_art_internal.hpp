#pragma once
// Steps the SmartArt data and drawing parts share: the model ids of points and shapes, the layout
// of a description and the font size fitted to it. Internal to this library.
#include <cstdint>
#include <string>
#include <vector>

#include "charts/smart_art/smart_art.hpp"

namespace quirewell::charts::smart_art {

// The model id of number n: "{5743A57A-0000-4000-8000-" and n in 12 upper-case hex digits, "}".
std::string model_id(std::uint64_t n);

// The shapes of a description laid out in a w × h box (pt), in drawing order.
std::vector<Sh> shapes(const SmartArtSpec& art, float w, float h);
// The one font size (pt) at which every shape's text fits its text box, from 24 down by halves
// to at most 5; bullet paragraphs take 0.8 of it to the nearest half point.
float fit_font(const std::vector<Sh>& shapes);

}  // namespace quirewell::charts::smart_art
