/*
 * Defines whole-value equality of graphics, comparing items, gradients, source and editable
 * descriptions.
 */
#include "doc/drawing/graphic.hpp"

#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"

namespace quirewell::doc::graphic {

bool Graphic::operator==(const Graphic&) const = default;

}  // namespace quirewell::doc::graphic
