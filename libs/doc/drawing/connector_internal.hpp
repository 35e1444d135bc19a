#pragma once
// A test the drawing code shares, here and in the readers, writers and commands above this
// library. Internal to them: not part of the connectors' own interface.
#include "doc/drawing/shape_kinds.hpp"

namespace quirewell::doc::connector {

// Whether the kind is one of the three connector kinds.
bool is_connector(para::ShapeKind kind);

}  // namespace quirewell::doc::connector
