#pragma once
// The drawing settings of a shape beyond its outline and fill colours: effects, the extra
// settings (drawing id, glue, arrowheads, corner, warp, rule width) and a gradient fill.
#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_extra.hpp"
