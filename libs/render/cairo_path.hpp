#pragma once
// Vector paths appended to a Cairo context (quadratics raised to cubics).
#include "fonts/path.hpp"

typedef struct _cairo cairo_t;

namespace quirewell::render {

// Appends the path's elements to the context's current path, in user space.
void append_path(cairo_t* cr, const fonts::GlyphPath& path);

}  // namespace quirewell::render
